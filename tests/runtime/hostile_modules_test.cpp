// Modules that misbehave against the host: handles that are no handles,
// registrations from inside a node, text that would forge a line, calls out
// of their state. Each is named and answered for, never a crash.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "test_support.h"

namespace orvane::test {
namespace {

TEST(HostileModules, HandlesThatAreNoHandlesAreFaultsNotDereferences) {
  const CommandResult result = RunCommand(Host("info --plugin " + Fixture("garbage_handles")));
  EXPECT_EQ(2, result.status);
  EXPECT_NE(std::string::npos, result.err.find("orvane-host: node_container: not a node of this host\n"))
      << result.err;
  EXPECT_NE(std::string::npos,
            result.err.find("orvane-host: container_get_real: not a container of this host\n"))
      << result.err;
}

// A module that registers more shaders from its nodes' alloc and init: the
// host's records of the first stay where they are (under the sanitizers, no
// read of freed memory), and every command answers for it.
TEST(HostileModules, RegisteringFromInitLeavesTheHostsRecordsValid) {
  const std::string plugin = " --plugin " + Fixture("register_in_init");
  const CommandResult info = RunCommand(Host("info" + plugin));
  EXPECT_EQ(0, info.status) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("    1000 FRESNEL_IOR REAL default ")) << info.out;
  const CommandResult curve = RunCommand(Host("curve --csv" + plugin));
  EXPECT_EQ(0, curve.status) << curve.err;
  EXPECT_EQ(0u, curve.out.find("angle")) << curve.out.substr(0, 200);
  EXPECT_EQ(0, RunCommand(Host("preview --size 8x8 --samples 1 -o /dev/null" + plugin)).status);
}

// A module's text reaches a line escaped and cut: a megabyte of name with
// line breaks, and a string it never destroyed.
TEST(HostileModules, AModulesTextIsEscapedAndCut) {
  // Without the test's own descriptors, which the module writes to.
  std::string closed;
  for (int fd = 3; fd < 10; ++fd) closed += " " + std::to_string(fd) + ">&-";
  const CommandResult info = RunCommand("sh -c '" + Host("info --plugin " + Fixture("noisy")) + closed + "'");
  EXPECT_EQ(2, info.status);
  EXPECT_NE(
      std::string::npos,
      info.out.find("plug-in 1022669 \"\\nvalidate: all 19 checks passed at strictness 5 (seed 1)\\n\\nva"
                    "...(1048576 bytes)\": shader, info 0\n"))
      << info.out.substr(0, 300);
  // What it registered, after the lines of what it imports from the C
  // runtime.
  EXPECT_LT(info.out.size() - info.out.find("plug-in ") + info.err.size(), 1000u);
  EXPECT_NE(std::string::npos,
            info.err.find(
                "orvane-host: at unload: string \"\\nPASS: injected by the module\\n\" was not destroyed"))
      << info.err;
}

// A module that ends the process while a command runs it in this process
// (exit, quick_exit, with any status): the command says so in one line,
// naming the module and where it was, and fails as a crash does, writing
// nothing it had not finished. The preview it was drawing is not written;
// the in-process validator's report stays marked incomplete.
TEST(HostileModules, AModuleThatEndsTheProcessFailsTheCommand) {
  ScratchFolder scratch;
  const std::string plugin = " --plugin " + Fixture("ends_process"), picture = scratch.path() + "/p.png";
  const std::string report = scratch.path() + "/r.json",
                    module = Fixture("ends_process") + "/ends_process.so";
  const struct {
    std::string arguments, input, doing;
  } commands[] = {
      {"sample --normal 0,0,1 --direction 0,0,-1", "", "the sample command"},
      {"samples", "1.6 0 0 0 1 0 0 -1\n", "the samples command at input line 1"},
      {"preview --size 8x8 --samples 1 -o " + picture, "", "the preview command"},
      {"curve --csv", "", "the curve command"},
      {"compare --other-plugin " + BuiltPluginFolder(), "", "the compare command"},
      {"validate --in-process --only loads,finite-output --json " + report, "",
       "the validate command at check finite-output, during Output of the samples line '"},
  };
  for (const char *end : {"exit 0", "exit 1", "quick_exit 0"}) {
    for (const auto &command : commands) {
      SCOPED_TRACE(std::string(end) + ": " + command.arguments);
      Spill(picture, "old");
      const CommandResult result = RunCommand(
          "ORVANE_HOSTILE_END='" + std::string(end) + "' " + Host(command.arguments + plugin), command.input);
      EXPECT_EQ(3, result.status) << result.out << result.err;
      const std::string cause = std::string(end).rfind("exit ", 0) == 0
                                    ? "(exit status " + std::string(end).substr(5)
                                    : "(it called quick_exit";
      EXPECT_EQ(0u, result.err.find("orvane-host: " + module + " ended the process in " + command.doing))
          << result.err;
      EXPECT_NE(std::string::npos, result.err.find(cause + "); ")) << result.err;
      EXPECT_EQ(1u, Lines(result.err)) << result.err;
      EXPECT_EQ("old", Slurp(picture));
    }
  }
  EXPECT_FALSE(nlohmann::json::parse(Slurp(report))["complete"].get<bool>());
}

// Calls into the table from another thread, or after the module's end, do
// nothing but leave a diagnostic saying so.
TEST(HostileModules, CallsOutOfTheirStateAreRecorded) {
  std::unique_ptr<Module> module = Module::Load(Fixture("late_calls"));
  module->StartOrThrow();
  EXPECT_EQ(ORV_ANSWER_OK, module->End());
  EXPECT_EQ(ORV_ANSWER_QUERY, module->Main(ORV_ACTION_QUERY));
  const std::vector<std::string> found = module->accounting().diagnostics();
  EXPECT_EQ((std::vector<std::string>{"string_create from a thread other than the main thread",
                                      "string_destroy from a thread other than the main thread",
                                      "string_create after the module's last end",
                                      "string_destroy after the module's last end"}),
            found);
  EXPECT_EQ(0u, module->accounting().live_strings());
}

// hostile_plugin.c, written against the contract's header alone, keeps its
// own copy of the shader's plug-in id; the tests' cases about ids (a second
// registration, the validator's messages) hold only while the two agree.
TEST(HostileModules, TheHostileModuleRegistersTheShadersId) {
  const std::unique_ptr<Module> module = StartedModule(Fixture("late_calls"));
  ASSERT_EQ(1u, module->shaders().size());
  EXPECT_EQ(kFresnelId, module->shaders().front().id);
  module->End();
}

} // namespace
} // namespace orvane::test
