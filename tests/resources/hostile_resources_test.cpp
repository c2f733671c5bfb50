// Hostile resource files: huge tokens, deep nesting and files that are no
// regular files are refused with one line naming where, quickly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "resources/resource_files.h"
#include "test_support.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

// A token of a megabyte where each error names one: the error quotes no more
// than a few dozen characters of it.
TEST(HostileResources, ErrorsQuoteAHugeTokenBriefly) {
  const std::string word(1 << 20, 'Q');
  const std::string digits(1 << 20, '9');
  const Symbols symbols = {{"FRESNEL_IOR", 1000}};
  const auto description = [&](const std::string &body) {
    return [&symbols, body] {
      ParseDescription("x.res", "CONTAINER Xfresnel { NAME Xfresnel; " + body + " }", symbols, "x.h",
                       "Xfresnel");
    };
  };
  const struct {
    const char *error;
    std::function<void()> parse;
  } cases[] = {
      {"is not defined in", description("REAL " + word + " { }")},
      {"does not repeat",
       [&] {
         ParseDescription("x.res", "CONTAINER Xfresnel { NAME " + word + "; }", symbols, "x.h", "Xfresnel");
       }},
      {"unknown entry", description(word + ";")},
      {"unknown property", description("REAL FRESNEL_IOR { " + word + " 1; }")},
      {"is out of range", description("REAL FRESNEL_IOR { MIN " + digits + ".0; }")},
      {"does not fit in 32 bits", [&] { ParseSymbolHeader("x.h", "enum { A = " + digits + " };"); }},
      {"is defined twice", [&] { ParseSymbolHeader("x.h", "enum { " + word + ", " + word + " };"); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.error);
    const std::string what = ErrorOf<ResourceError>(c.parse);
    EXPECT_NE(std::string::npos, what.find(c.error)) << what.substr(0, 200);
    EXPECT_LT(what.size(), 200u) << what.substr(0, 200);
  }
}

std::string NestedGroups(int depth) {
  std::string text = "CONTAINER Xfresnel { NAME Xfresnel;\n";
  for (int i = 0; i < depth; ++i) text += "GROUP ID_SHADERPROPERTIES {\n";
  text += "REAL FRESNEL_IOR { }\n";
  for (int i = 0; i < depth; ++i) text += "}\n";
  return text + "}\n";
}

TEST(HostileResources, GroupsNestNoDeeperThanTheLimit) {
  const Symbols symbols = {{"FRESNEL_IOR", kIorId}};
  EXPECT_EQ(1u, ParseDescription("f", NestedGroups(64), symbols, "x.h", "Xfresnel").parameters.size());
  for (const int depth : {65, 3000, 18000}) {
    SCOPED_TRACE(depth);
    EXPECT_EQ("f:66: GROUP ID_SHADERPROPERTIES nests deeper than 64 levels", ErrorOf<ResourceError>([&] {
                ParseDescription("f", NestedGroups(depth), symbols, "x.h", "Xfresnel");
              }));
  }
  // Through the command too: 18000 levels are 522 KB, under the size limit.
  ScratchPlugin plugin;
  plugin.Write("description/Xfresnel.res", NestedGroups(18000));
  ExpectRefused(RunCommand(Host("info --plugin " + plugin.folder())),
                "orvane-host: " + plugin.folder() + "/" + kLinuxModule +
                    " failed to start: "
                    "register_description: " +
                    plugin.folder() +
                    "/res/description/Xfresnel.res:66: GROUP "
                    "ID_SHADERPROPERTIES nests deeper than 64");
}

TEST(HostileResources, ResourceFilesMustBeRegularFiles) {
  ScratchPlugin plugin;
  const std::string table = plugin.folder() + "/res/strings_us/c4d_strings.str";
  fs::remove(table);
  ASSERT_EQ(0, mkfifo(table.c_str(), 0600));
  // Bounded for a host that would block on the FIFO, as a busy machine
  // under a sanitizer never needs.
  ExpectRefused(RunCommand("timeout 300 " + Host("info --plugin " + plugin.folder())),
                "orvane-host: " + plugin.folder() + "/" + kLinuxModule +
                    " could not load its resource: resource_load: " + table + ": is not a regular file");
  // A link to a regular file is read as the file.
  fs::remove(table);
  fs::create_symlink(BuiltPluginFolder() + "/res/strings_us/c4d_strings.str", table);
  const CommandResult linked = RunCommand(Host("info --plugin " + plugin.folder()));
  EXPECT_EQ(0, linked.status) << linked.err;
}

} // namespace
} // namespace orvane::test
