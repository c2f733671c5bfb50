// orvane-host validate on the built plug-in, and on broken plug-in folders:
// each must fail, naming the check that sees the fault.
#include <gtest/gtest.h>

#include "test_support.h"

namespace orvane::test {
namespace {

std::string Fixture(const std::string &name) { return std::string(ORVANE_TEST_FIXTURES_DIR) + "/" + name; }

// The lines of text that start with prefix.
std::vector<std::string> LinesStartingWith(const std::string &text, const std::string &prefix) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

TEST(Validate, TheBuiltPluginPassesAtTheHighestStrictness) {
  const CommandResult result = RunCommand(HostCommand() + " validate --strictness 10 --seed 7");
  EXPECT_EQ(0, result.status) << result.out << result.err;
  EXPECT_TRUE(LinesStartingWith(result.out, "FAIL").empty()) << result.out;
  EXPECT_EQ(17u, LinesStartingWith(result.out, "PASS: ").size()) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("validate: all 17 checks passed at strictness 10\n"));
}

TEST(Validate, BrokenPluginsFailTheCheckThatSeesTheFault) {
  ScratchPlugin empty_name;
  empty_name.Write("strings_us/c4d_strings.str", "STRINGTABLE { IDS_FRESNEL \"\"; }\n");
  ScratchPlugin bad_description;
  bad_description.Write("description/Xfresnel.res", "CONTAINER Xfresnel { NAME Xfresnel; BOOL }");
  const struct {
    const char *what;
    std::string folder;
    std::string failure;
  } cases[] = {
      {"an empty display name", empty_name.folder(),
       "FAIL: start registers a shader with a non-empty display name: expected a registered shader, saw "
       "none"},
      {"a description that does not parse", bad_description.folder(),
       "FAIL: start registers a shader with a non-empty display name: expected start to answer 1, saw 0 "
       "(register_description: " +
           bad_description.folder() +
           "/res/description/Xfresnel.res:1: expected the parameter's symbol, found '}')"},
      {"a module that leaks", Fixture("leaky"),
       "FAIL: nothing is left allocated and every String is destroyed when the module ends: expected "
       "nothing left allocated at the end, saw 24 bytes allocated at "},
      {"a module without c4d_main", Fixture("no_entry"),
       "FAIL: the module loads and exports c4d_main: expected the check to run, saw " + Fixture("no_entry") +
           "/no_entry.so does not export c4d_main"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult result = RunCommand(HostCommand() + " validate --strictness 2 --plugin " + c.folder);
    EXPECT_EQ(1, result.status) << result.out << result.err;
    const std::vector<std::string> failures = LinesStartingWith(result.out, "FAIL: ");
    ASSERT_FALSE(failures.empty()) << result.out;
    EXPECT_EQ(0u, failures.front().find(c.failure)) << failures.front();
    EXPECT_NE(std::string::npos, result.out.find(" checks failed at strictness 2\n"));
  }
}

TEST(Validate, AModuleWithoutEntryIsRefusedByEveryCommand) {
  const CommandResult result = RunCommand(HostCommand() + " info --plugin " + Fixture("no_entry"));
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("orvane-host: " + Fixture("no_entry") + "/no_entry.so does not export c4d_main\n", result.err);
}

TEST(Validate, BadArgumentsGiveStatusTwo) {
  const CommandResult result = RunCommand(HostCommand() + " validate --strictness 11");
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("orvane-host: --strictness 11 is not between 1 and 10\n", result.err);
}

} // namespace
} // namespace orvane::test
