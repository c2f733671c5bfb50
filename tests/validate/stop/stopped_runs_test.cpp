// A validate run stopped (SIGINT, SIGTERM): what the checks that ended
// learnt is kept, and a second request to stop ends a check that hangs in
// the validator's own process.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "test_support.h"
#include "validate/validate_runs.h"

namespace orvane::test {
namespace {

// A run stopped by SIGTERM (or SIGINT) while a check hangs: the reports hold
// the checks that had run, and the one left out, still marked incomplete, as
// the failing samples' file is, and the run says so, counting the checks it
// was to run and giving the command that runs the checks it did not finish,
// the one it interrupted and those it never started, as the reports do.
TEST(Validate, AStoppedRunKeepsWhatItLearnt) {
  Reports reports(TempFile("stopped"));
  const ScratchFolder scratch;
  const std::string failures = scratch.path() + "/failures";
  const CommandResult result =
      RunUntilTheCheckHangs("--only loads,registration,messages,finite-output,release --skip messages=later" +
                                reports.Arguments() + " --save-failures " + failures,
                            "TERM");
  EXPECT_EQ(130, result.status) << result.out << result.err;
  EXPECT_EQ(
      0u,
      LastLine(result.out).find("validate: stopped during finite-output, after 2 of 4 checks had finished"))
      << result.out;
  const std::string lead = "validate: to run what did not finish: ";
  const std::vector<std::string> rerun = LinesStartingWith(result.out, lead);
  ASSERT_EQ(1u, rerun.size()) << result.out;
  const std::string command = rerun.front().substr(lead.size());
  EXPECT_EQ(0u, command.find(HostCommand() + " validate --only finite-output,release --plugin ")) << command;
  // What the command runs, as --list names it.
  const CommandResult listed = RunCommand(command + " --list");
  EXPECT_EQ(0, listed.status) << listed.err;
  std::vector<std::string> ids;
  for (const std::string &line : LinesStartingWith(listed.out, ""))
    ids.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ((std::vector<std::string>{"finite-output", "release"}), ids) << listed.out;
  const nlohmann::json json = reports.Json();
  EXPECT_FALSE(json["complete"].get<bool>());
  ASSERT_EQ(4u, json["checks"].size());
  EXPECT_EQ("skipped", json["checks"][0]["status"]);
  EXPECT_EQ("passed", json["checks"][1]["status"]);
  EXPECT_EQ("passed", json["checks"][2]["status"]);
  EXPECT_EQ("interrupted", json["checks"][3]["status"]);
  EXPECT_EQ(command, json["rerun"]);
  const pugi::xml_node suite = reports.Suite();
  ASSERT_TRUE(suite);
  EXPECT_TRUE(suite.find_child_by_attribute("testcase", "name", "loads"));
  EXPECT_TRUE(suite.find_child_by_attribute("testcase", "name", "complete").child("failure"));
  EXPECT_EQ(command, std::string(suite.child("properties")
                                     .find_child_by_attribute("property", "name", "rerun")
                                     .attribute("value")
                                     .value()));
  EXPECT_NE(std::string::npos,
            Slurp(failures).find("\n# the validator did not finish: this file is incomplete\n"));
}

// A report on standard output is written once, at the end: a stopped run
// ends there too, and writes it, marked incomplete, with the command that
// runs what it did not finish; the lines go to standard error.
TEST(Validate, AStoppedRunWritesItsReportOnStandardOutput) {
  const CommandResult result = RunUntilTheCheckHangs("--only loads,finite-output --json -", "INT");
  EXPECT_EQ(130, result.status) << result.err;
  const nlohmann::json json = nlohmann::json::parse(result.out, nullptr, false);
  ASSERT_FALSE(json.is_discarded()) << "standard output: '" << result.out << "'";
  EXPECT_FALSE(json["complete"].get<bool>());
  ASSERT_EQ(2u, json["checks"].size());
  EXPECT_EQ("interrupted", json["checks"][1]["status"]);
  const std::string lead = "validate: to run what did not finish: ";
  const std::vector<std::string> rerun = LinesStartingWith(result.err, lead);
  ASSERT_EQ(1u, rerun.size()) << result.err;
  EXPECT_EQ(rerun.front().substr(lead.size()), json["rerun"]);
}

// A check run in the validator's own process that hangs never sees a stop
// request, which no timeout backs: a second SIGTERM ends the validator as
// SIGTERM does. TERM is sent until the validator is gone, a minute at most,
// then KILL.
TEST(Validate, InProcessASecondStopRequestEndsAHangingRun) {
#if ORVANE_UNDER_THREAD_SANITIZER
  GTEST_SKIP() << "under ThreadSanitizer a caught signal waits for a module that never calls the runtime";
#endif
  const std::string mark = TempFile("in-process-hang");
  std::filesystem::remove(mark);
  const CommandResult result =
      RunCommand("{ env ORVANE_HOSTILE_MARK='" + mark + "' " + HostCommand() +
                 " validate --in-process --only finite-output --plugin " + Fixture("marked_hang") +
                 " & v=$!; " + WaitForFile(mark) +
                 "n=0; while [ $n -lt 600 ] && kill -TERM $v 2>/dev/null; do n=$((n+1)); sleep 0.1; done; "
                 "kill -KILL $v 2>/dev/null; wait $v; }");
  std::filesystem::remove(mark);
  EXPECT_EQ(128 + SIGTERM, result.status) << result.out << result.err;
}

} // namespace
} // namespace orvane::test
