// The JSON and JUnit reports of a validate run: every check and failure in
// them whatever the module's texts hold, a run that died read as
// incomplete, a report that cannot be written failing the run, and every
// status, the host's own failures among them, reading alike in the lines,
// the reports and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "test_support.h"
#include "validate/validate_runs.h"

namespace orvane::test {
namespace {

// A module's texts, and the name of its folder, that hold every character
// XML 1.0 does not allow, and invalid UTF-8: both reports parse (the JUnit
// one as xmllint reads it), each such character one '?' in JUnit, and what
// XML allows (tab, line feed, carriage return, DEL, other text) read back as
// it was.
TEST(Validate, ReportsParseWhateverTheModulesTextsHold) {
  const std::string odd = "odd \xEF\xBF\xBE \xEF\xBF\xBF \xED\xA0\x80 \xED\xB0\x80 \xED\xA0\x80\xED\xB0\x80 "
                          "\x01\x08\x0B\x0C\x1B\x1F\x7F \t\n\r \xFF \xE2\x82";
  // As JUnit holds it: one '?' for each character XML does not allow, and
  // for each byte of no character.
  const std::string in_junit = "odd ? ? ? ? ?? ??????\x7F \t\n\r ? ??";
  const std::string root = TempFile("odd"), folder = root + "/" + odd;
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(folder);
  std::filesystem::copy(Fixture("odd_text"), folder, std::filesystem::copy_options::recursive);
  Reports reports(root + "/report");
  const CommandResult result = Validate("--only registration,described-parameters,release --plugin " +
                                        ShellQuoted(folder) + reports.Arguments());
  EXPECT_EQ(1, result.status) << result.out << result.err;
  EXPECT_EQ(2u, LinesStartingWith(result.out, "FAIL ").size()) << result.out;

  EXPECT_EQ(3u, reports.Json()["checks"].size());
  if (RunCommand("command -v xmllint").status == 0) {
    const CommandResult lint = RunCommand("xmllint --noout " + reports.junit_path());
    EXPECT_EQ(0, lint.status) << lint.err;
  }
  const pugi::xml_node suite = reports.Suite(pugi::parse_default & ~pugi::parse_eol);
  ASSERT_TRUE(suite);
  EXPECT_EQ(root + "/" + in_junit + "/odd_text.so",
            std::string(suite.child("properties")
                            .find_child_by_attribute("property", "name", "module")
                            .attribute("value")
                            .value()));
  const std::string release = suite.find_child_by_attribute("testcase", "name", "release")
                                  .child("failure")
                                  .attribute("message")
                                  .value();
  EXPECT_NE(std::string::npos, release.find("odd ? ? \\xED\\xA0\\x80")) << release;
  std::filesystem::remove_all(root);
}

TEST(Validate, ReportsShowEveryCheckAndTheFailure) {
  Reports reports(TempFile("report"));
  const CommandResult result =
      Validate("--strictness 2 --timeout " + std::string(kEndingTimeout) + " --seed 3 --plugin " +
               Fixture("crash_in_output") + reports.Arguments());
  EXPECT_EQ(1, result.status) << result.err;
  const nlohmann::json json = reports.Json();
  EXPECT_TRUE(json["complete"].get<bool>());
  EXPECT_EQ(2, json["strictness"]);
  EXPECT_EQ(3, json["seed"]);
  EXPECT_EQ(std::stod(kEndingTimeout), json["timeout"]);
  EXPECT_EQ(11500, json["host_version"]);
  EXPECT_EQ(Fixture("crash_in_output") + "/crash_in_output.so", json["module"]);
  const size_t lines =
      LinesStartingWith(result.out, "PASS ").size() + LinesStartingWith(result.out, "FAIL ").size();
  ASSERT_EQ(lines, json["checks"].size());
  bool crashed = false;
  for (const nlohmann::json &check : json["checks"]) {
    if (check["id"] != "finite-output") continue;
    crashed = true;
    EXPECT_EQ("crashed", check["status"]);
    EXPECT_EQ(0u, check["message"].get<std::string>().find(kCrashed));
    EXPECT_GE(check["duration"].get<double>(), 0.0);
  }
  EXPECT_TRUE(crashed) << json.dump();

  const pugi::xml_node suite = reports.Suite();
  ASSERT_TRUE(suite);
  EXPECT_EQ(lines, suite.attribute("tests").as_uint());
  const pugi::xml_node failure =
      suite.find_child_by_attribute("testcase", "name", "finite-output").child("failure");
  ASSERT_TRUE(failure);
  EXPECT_EQ(std::string("crashed"), failure.attribute("type").value());
  EXPECT_EQ(0u, std::string(failure.attribute("message").value()).find(kCrashed));
}

TEST(Validate, AReportOfARunThatDiedReadsAsIncomplete) {
  // The validator is killed while a check hangs in Output: the reports it
  // leaves must not read as a pass.
  Reports reports(TempFile("died"));
  RunUntilTheCheckHangs("--only finite-output" + reports.Arguments(), "KILL");
  const nlohmann::json json = reports.Json();
  EXPECT_FALSE(json["complete"].get<bool>());
  EXPECT_TRUE(json["checks"].empty());
  const pugi::xml_node suite = reports.Suite();
  ASSERT_TRUE(suite);
  EXPECT_EQ(1u, suite.attribute("failures").as_uint());
  EXPECT_EQ(std::string("incomplete"), suite.find_child_by_attribute("testcase", "name", "complete")
                                           .child("failure")
                                           .attribute("type")
                                           .value());
}

TEST(Validate, AReportThatCannotBeWrittenFailsTheRun) {
  const CommandResult result = Validate("--strictness 1 --json /nonexistent/report.json");
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(0u, result.err.find("orvane-host: cannot write /nonexistent/report.json: ")) << result.err;
}

// A run's report of every status agrees with its lines, its summary and its
// exit status: each check's line starts with its status's prefix, JUnit
// holds it in that status's element, the JSON summary counts what the lines
// show, and the run fails exactly when a check's status fails it, with 130
// when it was stopped.
void ExpectReportsAgree(const CommandResult &result, Reports &reports) {
  const struct {
    const char *status, *prefix, *junit; // junit: the element, or "" for none
    bool fails;
  } rows[] = {
      {"passed", "PASS ", "", false},
      {"failed", "FAIL ", "failure", true},
      {"crashed", "FAIL ", "failure", true},
      {"timed-out", "FAIL ", "failure", true},
      {"skipped", "SKIP ", "skipped", false},
      {"host-error", "ERROR ", "error", true},
      {"interrupted", "STOP ", "failure", true},
  };
  const nlohmann::json json = reports.Json();
  const pugi::xml_node suite = reports.Suite();
  ASSERT_TRUE(suite);
  const std::vector<std::string> lines = LinesStartingWith(result.out, "");
  size_t line = 0, failing = 0, failures = 0, errors = 0, skipped = 0, interrupted = 0;
  for (const nlohmann::json &check : json["checks"]) {
    const std::string id = check["id"], status = check["status"];
    SCOPED_TRACE(id + " " + status);
    const auto row =
        std::find_if(std::begin(rows), std::end(rows), [&](const auto &r) { return status == r.status; });
    ASSERT_NE(std::end(rows), row);
    while (line < lines.size() && lines[line].rfind("    | ", 0) == 0) ++line;
    ASSERT_LT(line, lines.size());
    EXPECT_EQ(0u, lines[line++].find(row->prefix + id + ": "));
    const pugi::xml_node testcase = suite.find_child_by_attribute("testcase", "name", id.c_str());
    ASSERT_TRUE(testcase);
    if (*row->junit == '\0') {
      EXPECT_FALSE(testcase.first_child());
    } else {
      EXPECT_TRUE(testcase.child(row->junit));
      if (std::string(row->junit) != "skipped") {
        EXPECT_EQ(status, testcase.child(row->junit).attribute("type").value());
      }
    }
    failing += row->fails;
    failures += std::string(row->junit) == "failure";
    errors += std::string(row->junit) == "error";
    skipped += std::string(row->junit) == "skipped";
    interrupted += status == "interrupted";
    EXPECT_EQ(
        json["summary"][status].get<size_t>(),
        static_cast<size_t>(std::count_if(json["checks"].begin(), json["checks"].end(),
                                          [&](const nlohmann::json &c) { return c["status"] == status; })));
  }
  // A run that did not end, stopped, holds one failure more: its testcase
  // "complete".
  EXPECT_EQ(failures + (json["complete"].get<bool>() ? 0 : 1), suite.attribute("failures").as_uint());
  EXPECT_EQ(errors, suite.attribute("errors").as_uint());
  EXPECT_EQ(skipped, suite.attribute("skipped").as_uint());
  EXPECT_EQ(interrupted > 0 ? 130 : failing > 0 ? 1 : 0, result.status) << result.out;
  EXPECT_EQ(failing > 0, LastLine(result.out).find("validate: all ") != 0) << LastLine(result.out);
}

// What the host itself cannot do for a check (open a pipe, find memory) is
// the host's error, never the module's failure, and every report says so
// alike. Nothing the checks do needs a temporary file: a missing TMPDIR
// changes nothing.
TEST(Validate, TheHostsOwnFailuresAreHostErrors) {
  Reports reports(TempFile("host-error"));
  const auto limited = [&](const std::string &limit, const std::string &arguments) {
    return RunCommand("sh -c '" + limit + " && exec " + Host("validate " + arguments + reports.Arguments()) +
                      "'");
  };
  {
    SCOPED_TRACE("a missing TMPDIR");
    const CommandResult result = limited("export TMPDIR=/nonexistent/tmp", "--strictness 1");
    EXPECT_EQ(0, result.status) << result.out << result.err;
    ExpectReportsAgree(result, reports);
  }
  {
    SCOPED_TRACE("too few descriptors");
    // Descriptors the test inherited are closed first, so that the limit
    // leaves the host its standard three and three more.
    const CommandResult result =
        limited("exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n 6", "--only loads,registration");
    EXPECT_EQ(1, result.status) << result.out << result.err;
    EXPECT_EQ(2u, LinesStartingWith(result.out, "ERROR ").size()) << result.out << result.err;
    EXPECT_NE(std::string::npos,
              result.out.find("ERROR " + CheckHead("loads") +
                              ": the host cannot run the check: cannot make a pipe for the check's output: "))
        << result.out;
    EXPECT_EQ("validate: 2 of 2 checks could not be run (host error) at strictness 5 (seed 1)",
              LastLine(result.out));
    ExpectReportsAgree(result, reports);
  }
#if !ORVANE_UNDER_SANITIZERS
  {
    // The least memory a check that starts the module runs in, then 1 MiB
    // more: too little for the samples of the hardest run.
    SCOPED_TRACE("too little memory");
    long kib = 8 << 10;
    while (kib < (1 << 20) && limited("ulimit -v " + std::to_string(kib), "--only registration").status != 0)
      kib += kib / 16;
    const CommandResult result = limited("ulimit -v " + std::to_string(kib + 1024),
                                         "--strictness 10 --only registration,finite-output");
    EXPECT_EQ(1, result.status) << result.out << result.err;
    EXPECT_NE(std::string::npos, result.out.find("PASS registration: ")) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("ERROR " + CheckHead("finite-output") +
                                                 ": the host cannot run the check: out of memory"))
        << result.out;
    ExpectReportsAgree(result, reports);
  }
#endif
}

// Every status of a run the module earns reads alike in the lines, the
// summary, the exit status and both reports.
TEST(Validate, EveryStatusReadsAlikeEverywhere) {
  Reports reports(TempFile("statuses"));
  for (const std::string &arguments :
       {"--strictness 2 --timeout " + std::string(kEndingTimeout) + " --plugin " + Fixture("crash_in_output"),
        "--only loads,finite-output --timeout " + std::string(kHangTimeout) + " --plugin " +
            Fixture("endless_output"),
        "--only loads,registration --plugin " + Fixture("no_entry"), std::string("--strictness 2")}) {
    SCOPED_TRACE(arguments);
    ExpectReportsAgree(Validate(arguments + reports.Arguments()), reports);
  }
  SCOPED_TRACE("a run stopped while a check hangs");
  ExpectReportsAgree(RunUntilTheCheckHangs("--only loads,finite-output" + reports.Arguments(), "TERM"),
                     reports);
}

} // namespace
} // namespace orvane::test
