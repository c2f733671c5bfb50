// Outputs that cannot be written, links, read-only files, the plug-in itself
// and standard output: a failed write is an error, and nothing the host did
// not make is removed or changed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "test_support.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

TEST(HostileOutput, WriteErrorsAreErrorsAndTheDeviceStays) {
  const std::string many = [] {
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += "1.6 0 0 0 1 0 0 -1\n";
    return lines;
  }();
  const struct {
    std::string arguments;
    std::string input;
    std::string error;
  } cases[] = {
      {"samples > /dev/full", many, "orvane-host: cannot write standard output: No space left on device"},
      {"info > /dev/full", "", "orvane-host: cannot write standard output: No space left on device"},
      {"sample --no-volume > /dev/full", "",
       "orvane-host: cannot write standard output: No space left on device"},
      {"validate --strictness 1 > /dev/full", "",
       "orvane-host: cannot write the check lines: No space left on device"},
      {"curve --csv > /dev/full", "", "orvane-host: cannot write standard output: No space left on device"},
      {"preview --size 8x8 --samples 1 -o /dev/full", "",
       "orvane-host: cannot write /dev/full: No space left on device"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    // In a shell of its own, so that its redirection is the one that counts.
    ExpectRefused(RunCommand("sh -c '" + Host(c.arguments) + "'", c.input), c.error);
    struct stat device;
    ASSERT_EQ(0, stat("/dev/full", &device));
    EXPECT_TRUE(S_ISCHR(device.st_mode));
  }
  ExpectRefused(RunCommand("sh -c '" + Host("samples < /") + "'"),
                "orvane-host: cannot read standard input: Is a directory");
}

// Outputs that name links, read-only files, the plug-in itself or one file
// twice: a link stays a link and its file is written, a file keeps its
// permission bits, and what may not be written is refused with the file
// left as it was.
TEST(HostileOutput, LinksArePathsToTheirFilesAndThePluginIsNeverOverwritten) {
  ScratchPlugin plugin;
  const std::string dir = plugin.folder() + "/..";
  const std::string validate = "validate --only loads --plugin " + plugin.folder();
  Spill(dir + "/real.json", "old");
  fs::create_symlink("real.json", dir + "/link.json");
  ASSERT_EQ(0, RunCommand(Host(validate + " --json " + dir + "/link.json")).status);
  EXPECT_TRUE(fs::is_symlink(dir + "/link.json"));
  EXPECT_EQ(0u, Slurp(dir + "/real.json").find("{")) << "the link's file holds the report";

  fs::create_symlink("made.json", dir + "/dangling.json");
  ASSERT_EQ(0, RunCommand(Host(validate + " --json " + dir + "/dangling.json")).status);
  EXPECT_TRUE(fs::is_symlink(dir + "/dangling.json"));
  EXPECT_TRUE(fs::is_regular_file(dir + "/made.json"));

  Spill(dir + "/kept.xml", "old");
  fs::permissions(dir + "/kept.xml", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(0, RunCommand(Host(validate + " --junit " + dir + "/kept.xml")).status);
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
            fs::status(dir + "/kept.xml").permissions() & fs::perms::mask);

  Spill(dir + "/read-only.json", "old");
  fs::permissions(dir + "/read-only.json", fs::perms::owner_read | fs::perms::group_read);
  ExpectRefused(RunCommand(Host(validate + " --json " + dir + "/read-only.json")),
                "orvane-host: " + dir + "/read-only.json: not writable");
  EXPECT_EQ("old", Slurp(dir + "/read-only.json"));

  const std::string module = plugin.folder() + "/orvane.so";
  const std::string module_bytes = Slurp(module);
  fs::create_symlink(module, dir + "/module-link");
  const struct {
    std::string arguments;
    std::string error;
  } refused[] = {
      {validate + " --json " + module, "orvane-host: " + module + " is the module under test"},
      {validate + " --junit " + dir + "/module-link",
       "orvane-host: " + dir + "/module-link is the module under test"},
      {validate + " --json " + plugin.folder() + "/res/c4d_symbols.h",
       "orvane-host: " + plugin.folder() + "/res/c4d_symbols.h is in the plug-in's resources"},
      {validate + " --json " + dir + "/link.json --junit " + dir + "/real.json",
       "orvane-host: --json and --junit name the same file"},
      {"preview --size 8x8 --samples 1 --plugin " + plugin.folder() + " -o " + dir + "/module-link",
       "orvane-host: " + dir + "/module-link is the module under test"},
      {"curve --plugin " + plugin.folder() + " -o " + plugin.folder() + "/res/new.svg",
       "orvane-host: " + plugin.folder() + "/res/new.svg is in the plug-in's resources"},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.arguments);
    ExpectRefused(RunCommand(Host(c.arguments)), c.error);
  }
  EXPECT_EQ(module_bytes, Slurp(module));
  EXPECT_FALSE(fs::exists(plugin.folder() + "/res/new.svg"));
}

// Standard output as a file: "-", or /dev/stdout, whose link stays.
TEST(HostileOutput, StandardOutputIsWrittenInPlace) {
  const CommandResult dash = RunCommand(Host("validate --only loads --json -"));
  EXPECT_EQ(0, dash.status) << dash.err;
  EXPECT_EQ(0u, dash.out.find("{")) << dash.out;
  EXPECT_NE(std::string::npos, dash.err.find("PASS")) << "the check lines go to standard error";
  EXPECT_TRUE(nlohmann::json::accept(dash.out)) << "one report, whole";
  for (const char *through : {" | cat", ""}) {
    SCOPED_TRACE(through);
    const CommandResult device =
        RunCommand("sh -c '" + Host("validate --only loads --junit /dev/stdout") + through + "'");
    EXPECT_EQ(0, device.status) << device.err;
    EXPECT_NE(std::string::npos, device.out.find("<testsuites>")) << device.out;
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  }
}

TEST(HostileOutput, AFailedRenderLeavesTheOldImage) {
  ScratchPlugin unnamed; // registers no shader: the render fails after the output is checked
  unnamed.Write("strings_us/c4d_strings.str", "STRINGTABLE { IDS_FRESNEL \"\"; }\n");
  const std::string image = unnamed.folder() + "/old.png";
  Spill(image, "the old image");
  for (const char *command : {"preview --size 8x8", "curve"}) {
    SCOPED_TRACE(command);
    ExpectRefused(RunCommand(Host(std::string(command) + " --plugin " + unnamed.folder() + " -o " + image)),
                  "orvane-host: " + unnamed.folder() + "/orvane.so registered no shader");
    EXPECT_EQ("the old image", Slurp(image));
  }
  // Nothing but the image is left beside it.
  size_t files = 0;
  for (const auto &entry : fs::directory_iterator(unnamed.folder())) files += entry.is_regular_file();
  EXPECT_EQ(2u, files) << "orvane.so and old.png";
}

} // namespace
} // namespace orvane::test
