// What orvane-host validate selects and prints, as command lines: --list
// at each strictness and what it refuses, an unknown id answered with the
// nearest one, the checks --skip and --skip-from leave out with their
// reasons, and --failures-only, which leaves of a run the lines of what
// failed it and a count of what was skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "test_support.h"
#include "validate/checks/all_checks.h"
#include "validate/run/skip_entries.h"

namespace orvane::test {
namespace {

// The lines of text, each check's without its duration, and each line of
// what a module printed as "    |" alone (a sanitizer's report there names
// process ids and addresses that differ from run to run).
std::vector<std::string> LinesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line.rfind("    | ", 0) == 0 ? "    |" : WithoutDuration(line));
  return lines;
}

// The first word of each line.
std::vector<std::string> FirstWords(const std::vector<std::string> &lines, size_t word = 0) {
  std::vector<std::string> words;
  for (const std::string &line : lines) {
    std::istringstream in(line);
    std::string each;
    for (size_t i = 0; i <= word && in >> each; ++i) {}
    words.push_back(each);
  }
  return words;
}

TEST(ValidateSelection, ListShowsWhatTheStrictnessRuns) {
  for (int strictness = 1; strictness <= 10; ++strictness) {
    SCOPED_TRACE("strictness " + std::to_string(strictness));
    const CommandResult list = RunCommand(Host("validate --list --strictness " + std::to_string(strictness)));
    EXPECT_EQ(0, list.status) << list.err;
    std::vector<std::string> table;
    for (const Check &check : AllChecks())
      if (check.level <= strictness) table.push_back(check.id);
    std::vector<std::string> listed = FirstWords(LinesOf(list.out));
    // Below 10 in the table's order; at 10 shuffled, as the run is.
    if (strictness == 10) std::sort(listed.begin(), listed.end()), std::sort(table.begin(), table.end());
    EXPECT_EQ(table, listed);
  }
  // What is listed is what runs, in the order it runs, --only and --skip
  // included.
  for (const std::string &options :
       {"--strictness 3" + SkipOption(), "--strictness 2" + SkipOption("fresnel-laws,loads"),
        std::string("--strictness 1 --only reload,loads")}) {
    SCOPED_TRACE(options);
    const CommandResult list = RunCommand(Host("validate --list " + options));
    const CommandResult run = RunCommand(Host("validate " + options));
    EXPECT_EQ(0, run.status) << run.out;
    std::vector<std::string> ran = FirstWords(LinesOf(run.out), 1);
    ran.pop_back();                            // the summary
    for (std::string &id : ran) id.pop_back(); // its colon
    EXPECT_EQ(FirstWords(LinesOf(list.out)), ran) << run.out;
  }
}

// A check --skip leaves out with a reason is a SKIP line before the checks
// that run, and a skipped check of both reports with the same words; the
// reason is the user's text, escaped where it reaches a line. Without a
// reason --skip leaves a check out as --only does: no line, no report.
TEST(ValidateSelection, ALeftOutCheckShowsItsReasonInItsLineAndBothReports) {
  const ScratchFolder scratch;
  const std::string json = scratch.path() + "/run.json", junit = scratch.path() + "/run.xml";
  const std::string reason = "flaky on CI, see <#12> & \"b\"";
  const CommandResult run = RunCommand(
      Host("validate --only loads,entry-answers,registration,messages --skip messages --skip 'registration=" +
           reason + "' --skip \"entry-answers=$(printf 'a\001b')\" --json " + json + " --junit " + junit));
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::vector<std::string> expected = {
      "SKIP " + CheckHead("entry-answers") + ": left out by --skip: a\\x01b",
      "SKIP " + CheckHead("registration") + ": left out by --skip: " + reason,
      "PASS " + CheckHead("loads"),
      "validate: the 1 check passed, 2 skipped, at strictness 5 (seed 1)",
  };
  EXPECT_EQ(expected, LinesOf(run.out));

  const nlohmann::json report = nlohmann::json::parse(Slurp(json));
  ASSERT_EQ(3u, report["checks"].size());
  EXPECT_EQ(2, report["summary"]["skipped"]);
  EXPECT_EQ("registration", report["checks"][1]["id"]);
  EXPECT_EQ("skipped", report["checks"][1]["status"]);
  EXPECT_EQ("left out by --skip: " + reason, report["checks"][1]["message"]);
  EXPECT_TRUE(report["rerun"].is_null());
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file(junit.c_str()));
  const pugi::xml_node suite = document.child("testsuites").child("testsuite");
  EXPECT_EQ(3u, suite.attribute("tests").as_uint());
  EXPECT_EQ(2u, suite.attribute("skipped").as_uint());
  EXPECT_EQ("left out by --skip: " + reason,
            std::string(suite.find_child_by_attribute("testcase", "name", "registration")
                            .child("skipped")
                            .attribute("message")
                            .value()));
}

// A check left out that would have failed: the run passes, and when another
// check fails the command that runs what failed names that one alone, since
// a check left out is none of those it runs.
TEST(ValidateSelection, ALeftOutFaultFailsNothingAndIsNoneOfWhatRunsAgain) {
  const std::string module = " --strictness 2 --plugin " + Fixture("ignore_invert");
  const CommandResult passing = RunCommand(
      Host("validate --only fresnel-defaults,fresnel-invert --skip 'fresnel-invert=known, being mended'" +
           module));
  EXPECT_EQ(0, passing.status) << passing.out;
  const CommandResult failing = RunCommand(
      Host("validate --only fresnel-invert,fresnel-reference --skip fresnel-invert=known" + module));
  EXPECT_EQ(1, failing.status) << failing.out;
  EXPECT_NE(std::string::npos, failing.out.find("validate: to run only what failed: " + HostCommand() +
                                                " validate --only fresnel-reference --plugin "))
      << failing.out;
}

// --skip-from: one entry a line, as --skip takes it, from a file or
// standard input; comments, blank lines, CR LF and a byte order mark are
// read as editors write them, and an entry given twice keeps its reason.
TEST(ValidateSelection, ASkipFileListsChecksWithTheirReasons) {
  const ScratchFolder scratch;
  const std::string file = scratch.path() + "/skips";
  const struct {
    const char *what;
    std::string bytes;
    std::string arguments;
    std::vector<std::string> shown; // each line's status and id, and the reason of one left out
    bool on_standard_input = false;
  } cases[] = {
      {"comments, blank lines, spaces and CR LF",
       "# kept off in CI\n\n  registration = flaky, on CI \r\n\tentry-answers\n# the end",
       "--skip-from " + file,
       {"SKIP registration: left out by --skip: flaky, on CI", "PASS loads"}},
      {"a byte order mark and no last line break",
       "\xEF\xBB\xBFregistration=x",
       "--skip-from " + file,
       {"SKIP registration: left out by --skip: x", "PASS loads", "PASS entry-answers"}},
      {"standard input",
       "registration=from a pipe\n",
       "--skip-from -",
       {"SKIP registration: left out by --skip: from a pipe", "PASS loads", "PASS entry-answers"},
       true},
      {"an id given again keeps its reason",
       "registration=known\n",
       "--skip registration --skip-from " + file,
       {"SKIP registration: left out by --skip: known", "PASS loads", "PASS entry-answers"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Spill(file, c.bytes);
    const CommandResult run =
        RunCommand(Host("validate --strictness 1 " + c.arguments), c.on_standard_input ? c.bytes : "");
    EXPECT_EQ(0, run.status) << run.err;
    std::vector<std::string> shown;
    for (const std::string &line : LinesOf(run.out)) {
      if (line.rfind("validate: ", 0) == 0) continue;
      const size_t reason = line.find(": left out by --skip");
      shown.push_back(line.substr(0, line.find(':')) +
                      (reason == std::string::npos ? "" : line.substr(reason)));
    }
    EXPECT_EQ(c.shown, shown) << run.out;
  }
}

TEST(ValidateSelection, ASkipThatCannotBeTakenNamesItsEntry) {
  const ScratchFolder scratch;
  const std::string &dir = scratch.path();
  const struct {
    const char *name;
    std::string bytes;
  } files[] = {
      {"unknown", "loads\n\nnope\n"},
      {"empty-reason", "registration=\n"},
      {"two", "loads,registration\n"},
      {"nul", std::string("loads\0\n", 7)},
      {"flood", std::string(kMostSkipFileBytes + 1, '#')},
      {"reason", "# a\nloads=because\n"},
  };
  for (const auto &f : files) Spill(dir + "/" + f.name, f.bytes);
  const std::string hint = HelpHint("validate");
  ExpectUsageErrors(
      {
          {"--skip-from " + dir + "/unknown",
           dir + "/unknown:3: no check is called 'nope' (see --list)" + hint},
          {"--skip-from " + dir + "/empty-reason",
           dir + "/empty-reason:1: the reason after '=' is empty, found 'registration='" + hint},
          {"--skip-from " + dir + "/two",
           dir + "/two:1: one check an entry, ID or ID=REASON, found 'loads,registration'" + hint},
          {"--skip-from " + dir + "/nul", dir + "/nul:1: the line holds a NUL byte" + hint},
          {"--skip-from " + dir + "/flood",
           "the skip file " + dir + "/flood holds more than 1048576 bytes; it lists checks, one a line" +
               hint},
          {"--skip loads=other --skip-from " + dir + "/reason",
           dir + "/reason:2: 'loads' is left out with another reason by --skip" + hint},
          {"--skip-from " + dir, "cannot read the skip file " + dir + ": Is a directory" + hint},
          // No file the run writes is the one it reads.
          {"--skip-from " + dir + "/reason --save-failures " + dir + "/reason",
           "--save-failures and --skip-from name the same file '" + dir + "/reason'" + hint},
          {"--skip-from " + dir + "/none",
           "cannot read the skip file " + dir + "/none: No such file or directory" + hint},
          {"--skip 'loads,registration=x'",
           "--skip: one check an entry, ID or ID=REASON, found 'loads,registration=x'" + hint},
          {"--skip ' = x'", "--skip: one check an entry, ID or ID=REASON, found ' = x'" + hint},
          {"--skip registration=", "--skip: the reason after '=' is empty, found 'registration='" + hint},
          {"--strictness 1 --skip loads=a --skip entry-answers=b --skip registration=c",
           "the selection leaves no check to run" + hint},
      },
      "orvane-host: ", [](const std::string &arguments) {
        return RunCommand(Host("validate " + arguments));
      });
}

TEST(ValidateSelection, AnUnknownIdIsAnsweredWithTheNearest) {
  const std::string hint = HelpHint("validate");
  ExpectUsageErrors(
      {
          {"--only thread", "--only: no check is called 'thread'; did you mean 'threads'?" + hint},
          {"--skip fresnel-rnage",
           "--skip: no check is called 'fresnel-rnage'; did you mean 'fresnel-range'?" + hint},
          {"--only loads,Reload", "--only: no check is called 'Reload'; did you mean 'reload'?" + hint},
          {"--list --only thread", "--only: no check is called 'thread'; did you mean 'threads'?" + hint},
          // The start of six ids, none nearer than another.
          {"--only fresnel", "--only: no check is called 'fresnel' (see --list)" + hint},
          {"--skip threads,nope", "--skip: no check is called 'nope' (see --list)" + hint},
      },
      "orvane-host: ", [](const std::string &arguments) {
        return RunCommand(Host("validate " + arguments));
      });
}

// --list runs nothing: it refuses what only a run has a use for, and writes
// no report, whole or marked incomplete.
TEST(ValidateSelection, ListRefusesWhatOnlyARunTakes) {
  const ScratchFolder scratch;
  const std::string json = scratch.path() + "/list.json", junit = scratch.path() + "/list.xml";
  const std::string hint = HelpHint("validate");
  ExpectUsageErrors(
      {
          {"--list --json " + json, "--list runs no check, so it takes no --json" + hint},
          {"--list --junit " + junit, "--list runs no check, so it takes no --junit" + hint},
          {"--list --json -", "--list runs no check, so it takes no --json" + hint},
          {"--list --failures-only", "--list runs no check, so it takes no --failures-only" + hint},
          {"--list --save-failures " + json, "--list runs no check, so it takes no --save-failures" + hint},
          {"--in-process --list --strictness 3", "--list runs no check, so it takes no --in-process" + hint},
      },
      "orvane-host: ", [](const std::string &arguments) {
        return RunCommand(Host("validate " + arguments));
      });
  EXPECT_FALSE(std::filesystem::exists(json));
  EXPECT_FALSE(std::filesystem::exists(junit));
}

// A run's lines as --failures-only leaves them: without those of the checks
// that passed or were skipped and what their module printed, and with the
// skipped counted before the lines that end the run.
std::vector<std::string> FailuresOnly(const std::vector<std::string> &lines) {
  std::vector<std::string> kept;
  bool keeping = true;
  size_t skipped = 0;
  for (const std::string &line : lines) {
    if (line.rfind("validate: ", 0) == 0 && skipped > 0) {
      kept.push_back("validate: " + std::to_string(skipped) + (skipped == 1 ? " check" : " checks") +
                     " skipped (not shown with --failures-only)");
      skipped = 0;
    }
    if (line != "    |") keeping = line.rfind("PASS ", 0) != 0 && line.rfind("SKIP ", 0) != 0;
    skipped += line.rfind("SKIP ", 0) == 0;
    if (keeping) kept.push_back(line);
  }
  return kept;
}

TEST(ValidateSelection, FailuresOnlyKeepsWhatFailedAndCountsTheSkipped) {
  const struct {
    std::string arguments;
    size_t failing_lines;
  } cases[] = {
      // A module that does not start: one failure, the rest skipped.
      {"--plugin " + Fixture("crash_in_start") + SkipOption(), 1},
      // Passes, each followed by what the module printed.
      {"--strictness 1 --plugin " + Fixture("noisy"), 0},
      {"--only loads,release --plugin " + Fixture("leak"), 1},
      {"--strictness 2" + SkipOption(), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult all = RunCommand(Host("validate " + c.arguments));
    const CommandResult failures = RunCommand(Host("validate --failures-only " + c.arguments));
    EXPECT_EQ(all.status, failures.status);
    const std::vector<std::string> shown = LinesOf(failures.out);
    EXPECT_EQ(FailuresOnly(LinesOf(all.out)), shown) << all.out;
    size_t failing = 0;
    for (const std::string &line : shown)
      failing += line.rfind("FAIL ", 0) == 0 || line.rfind("ERROR ", 0) == 0;
    EXPECT_EQ(c.failing_lines, failing) << failures.out;
  }
  const std::string crashing_start = "--plugin " + Fixture("crash_in_start") + SkipOption();
  size_t skipped = 0;
  for (const std::string &line : LinesOf(RunCommand(Host("validate " + crashing_start)).out))
    skipped += line.rfind("SKIP ", 0) == 0;
  std::vector<std::string> start =
      LinesOf(RunCommand(Host("validate --failures-only " + crashing_start)).out);
  // Under a sanitizer, its report of the crash follows the line.
  start.erase(std::remove(start.begin(), start.end(), "    |"), start.end());
  ASSERT_EQ(4u, start.size());
  EXPECT_EQ(0u, start[0].find("FAIL registration: "));
  EXPECT_LT(10u, skipped); // every check that needs the shader
  EXPECT_EQ("validate: " + std::to_string(skipped) + " checks skipped (not shown with --failures-only)",
            start[1]);
}

} // namespace
} // namespace orvane::test
