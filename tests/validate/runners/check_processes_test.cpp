// Each check in a process of its own, or in the validator's: the same
// verdicts either way, the first timeout naming its option, the host's own
// faults told from the module's, what a check prints kept to a bound, and
// nothing the check started left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "test_support.h"
#include "validate/validate_runs.h"

namespace orvane::test {
namespace {

// In one process, for a debugger: the same verdicts, each line with its
// duration, the reports with theirs.
TEST(Validate, ChecksRunInProcessGiveTheSameVerdicts) {
  const std::string json_path = TempFile("in-process.json");
  const CommandResult apart = Validate("--strictness 3" + SkipOption());
  const CommandResult in_process = Validate("--strictness 3 --in-process --json " + json_path + SkipOption());
  EXPECT_EQ(0, in_process.status) << in_process.out << in_process.err;
  EXPECT_EQ(LinesStartingWith(apart.out, ""), LinesStartingWith(in_process.out, ""));
  const std::string first = in_process.out.substr(0, in_process.out.find('\n'));
  EXPECT_NE(first, WithoutDuration(first)) << "a check's line ends with its duration: " << first;
  const nlohmann::json json = nlohmann::json::parse(Slurp(json_path));
  for (const auto &check : json["checks"]) EXPECT_GE(check["duration"].get<double>(), 0.0);
  std::filesystem::remove(json_path);
}

// The line of the first check of a run that times out names the option that
// sets the time a check has; the lines after it, and the reports, do not.
TEST(Validate, TheFirstTimeoutNamesTheOptionThatSetsIt) {
  const std::string note = " (--timeout sets how long a check may take)";
  // Whatever step the short time ends, each check is timed out.
  const CommandResult result =
      Validate("--only finite-output,threads --timeout 2 --json - --plugin " + Fixture("endless_output"));
  EXPECT_EQ(1, result.status) << result.err;
  const std::vector<std::string> lines = LinesStartingWith(result.err, "FAIL ");
  ASSERT_EQ(2u, lines.size()) << result.err;
  EXPECT_EQ(0u, lines[0].find("FAIL " + CheckHead("finite-output") + ": no answer within 2 s")) << lines[0];
  EXPECT_NE(std::string::npos, lines[0].find(note)) << lines[0];
  EXPECT_EQ(0u, lines[1].find("FAIL " + CheckHead("threads") + ": no answer within 2 s")) << lines[1];
  EXPECT_EQ(std::string::npos, lines[1].find(note)) << lines[1];
  const nlohmann::json json = nlohmann::json::parse(result.out);
  for (const nlohmann::json &check : json["checks"])
    EXPECT_EQ(std::string::npos, check["message"].get<std::string>().find("--timeout")) << check;
}

// The plug-in folder moved away while a check hangs: the check that then
// fails for want of it is the host's error, naming the folder, and every
// check after it says that it did not run, and why; none blames the module
// for it. The hang itself is still the module's.
TEST(Validate, APluginFolderMovedAwayMidRunIsTheHostsError) {
  ScratchFolder scratch;
  const std::string folder = scratch.path() + "/K", mark = scratch.path() + "/in-output";
  std::filesystem::copy(Fixture("marked_hang"), folder, std::filesystem::copy_options::recursive);
  const CommandResult result = RunCommand(
      "{ env ORVANE_HOSTILE_MARK='" + mark + "' " + HostCommand() +
      " validate --only loads,finite-output,release,reload --timeout " + kHangTimeout + " --plugin '" +
      folder + "' & v=$!; " + WaitForFile(mark) + "mv '" + folder + "' '" + folder + "-moved'; wait $v; }");
  EXPECT_EQ(1, result.status) << result.out << result.err;
  const std::vector<std::string> expected = {
      "PASS " + CheckHead("loads"),
      "FAIL " + CheckHead("finite-output") + ": no answer within " + kHangTimeout + " s during Output of ",
      "ERROR " + CheckHead("release") + ": the host cannot run the check: the plug-in folder " + folder +
          " is gone, moved or removed during the run",
      "SKIP " + CheckHead("reload") + ": not run: the plug-in folder " + folder + " is gone (see release)",
  };
  const std::vector<std::string> lines = LinesStartingWith(result.out, "");
  ASSERT_GE(lines.size(), expected.size()) << result.out;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(0u, lines[i].find(expected[i])) << result.out;
  }
}

// A module that prints 64 MiB: the host keeps a bounded part of it, the
// module goes on to pass its checks, and the line says how much there was.
TEST(Validate, WhatACheckPrintsIsKeptToABound) {
  const CommandResult result = Validate("--only registration --plugin " + Fixture("flood"));
  EXPECT_EQ(0, result.status) << result.out.substr(0, 2000) << result.err;
  EXPECT_EQ(std::vector<std::string>{"PASS " + CheckHead("registration")},
            LinesStartingWith(result.out, "PASS "));
  EXPECT_EQ(std::vector<std::string>{"    | (cut: 1048576 lines, 67108864 bytes printed in all)"},
            LinesStartingWith(result.out, "    | (cut"));
  EXPECT_LT(result.out.size(), 2000u);
}

// The end-of-check sweep ends what the check started, not a child the
// validator had before: here a sleep the shell started and exec handed on.
TEST(Validate, TheSweepSparesTheValidatorsEarlierChildren) {
  const std::string mark = "ORVANE_TEST_MARK=" + std::to_string(getpid()) + "-earlier-child";
  const CommandResult result = RunCommand("sh -c 'env " + mark + " sleep 300 & echo $!; exec " +
                                          Host("validate --only loads,registration") + "'");
  EXPECT_EQ(0, result.status) << result.out << result.err;
  EXPECT_TRUE(AnyProcessMarked(mark)) << "the sweep ended a process the check did not start";
  const pid_t sleeper = static_cast<pid_t>(std::atoi(result.out.c_str()));
  if (sleeper > 0) kill(sleeper, SIGKILL);
}

// A SIGTERM that another process sends a check's process ends the check as
// the host's failure, naming the sender, not as the module's crash; one the
// module sends its own process is its crash.
TEST(Validate, ASignalFromOutsideIsNoCrashOfTheModule) {
#if ORVANE_UNDER_THREAD_SANITIZER
  GTEST_SKIP() << "under ThreadSanitizer a signal from outside keeps its default";
#endif
  const std::string title = CheckHead("finite-output") + ": ";
  // Once the check's process is in Output, where the fixture leaves its id
  // in a file, this shell sends it a TERM and prints its own id after the
  // run's lines.
  const std::string out = TempFile("outside.out"), mark = TempFile("outside.mark");
  std::filesystem::remove(mark);
  const CommandResult killed =
      RunCommand("{ env ORVANE_HOSTILE_MARK='" + mark + "' " + HostCommand() +
                 " validate --only finite-output --timeout " + kEndingTimeout + " --plugin " +
                 Fixture("marked_hang") + " >" + out + " & v=$!; " + WaitForFile(mark) +
                 "kill -TERM ${mark:-$v}; wait $v; s=$?; cat " + out + "; echo \"sender $$\"; exit $s; }");
  std::filesystem::remove(out);
  std::filesystem::remove(mark);
  EXPECT_EQ(1, killed.status) << killed.out << killed.err;
  const size_t sender_at = killed.out.rfind("sender ");
  ASSERT_NE(std::string::npos, sender_at) << killed.out;
  const std::string run = killed.out.substr(0, sender_at);
  const std::string sender =
      killed.out.substr(sender_at + 7, killed.out.find('\n', sender_at) - sender_at - 7);
  const std::vector<std::string> errors = LinesStartingWith(run, "ERROR ");
  ASSERT_EQ(1u, errors.size()) << run;
  EXPECT_EQ(0u, errors.front().find(
                    "ERROR " + title +
                    "the host cannot run the check: its process was ended by SIGTERM from process " + sender +
                    ", outside the check (during Output of the samples line '"))
      << errors.front();
  EXPECT_EQ("validate: the 1 check could not be run (host error) at strictness 5 (seed 1)", LastLine(run));

  const CommandResult own = Validate("--only finite-output --plugin " + Fixture("terminates"));
  EXPECT_EQ(1, own.status) << own.out << own.err;
  const std::vector<std::string> failures = LinesStartingWith(own.out, "FAIL ");
  ASSERT_EQ(1u, failures.size()) << own.out;
  EXPECT_EQ(0u, failures.front().find("FAIL " + title +
                                      "the module crashed (SIGTERM) during Output of the samples line '"))
      << failures.front();
}

} // namespace
} // namespace orvane::test
