// What orvane-host validate selects and prints, as command lines: --list
// at each strictness and what it refuses, an unknown id answered with the
// nearest one, and --failures-only, which leaves of a run the lines of what
// failed it and a count of what was skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "test_support.h"
#include "validate/checks/all_checks.h"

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
