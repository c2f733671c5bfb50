// The summary line of a validation run: every status is counted by its row,
// so that what ran, what failed and what did not run are each said, and a run
// in which no check ran says so.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "validate/run/run_summary.h"

namespace orvane::test {
namespace {

RunSummary SummaryOf(const std::vector<std::pair<CheckStatus, int>> &counts) {
  RunSummary summary;
  for (const auto &[status, count] : counts)
    for (int i = 0; i < count; ++i) summary.Count(status);
  return summary;
}

TEST(RunSummary, SaysWhatRanWhatFailedAndWhatDidNotRun) {
  using S = CheckStatus;
  const struct {
    std::vector<std::pair<CheckStatus, int>> counts;
    std::string line;
  } cases[] = {
      {{{S::Passed, 3}}, "all 3 checks passed at"},
      {{{S::Passed, 1}}, "the 1 check passed at"},
      {{{S::Passed, 17}, {S::Skipped, 2}}, "all 17 checks passed, 2 skipped, at"},
      // No check ran: none passed, and that is what the line says.
      {{{S::Skipped, 1}}, "no check ran, 1 skipped, at"},
      {{{S::Skipped, 18}}, "no check ran, 18 skipped, at"},
      {{{S::Passed, 1}, {S::Failed, 1}}, "1 of 2 checks failed at"},
      // A crash, a hang and a fault are all failures of the module.
      {{{S::Passed, 2}, {S::Failed, 1}, {S::Crashed, 1}, {S::TimedOut, 1}, {S::Skipped, 1}},
       "3 of 6 checks failed, 1 skipped, at"},
      // What did not run is said beside what failed.
      {{{S::Passed, 5}, {S::Failed, 1}, {S::Skipped, 15}}, "1 of 21 checks failed, 15 skipped, at"},
      {{{S::Failed, 1}}, "the 1 check failed at"},
      {{{S::HostError, 2}}, "2 of 2 checks could not be run (host error) at"},
      {{{S::HostError, 1}}, "the 1 check could not be run (host error) at"},
      {{{S::Passed, 1}, {S::HostError, 1}, {S::Failed, 1}},
       "1 of 3 checks failed, 1 could not be run (host error) at"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ("validate: " + c.line + " strictness 7 (seed 12)\n", SummaryLine(SummaryOf(c.counts), 7, 12));
  }
}

// Each status's checks are in the line beside a pass, whatever the status:
// a status the line left out would read as a run that passed.
TEST(RunSummary, CountsEveryStatusByItsRow) {
  for (const StatusRow &row : kStatusRows) {
    SCOPED_TRACE(row.report_name);
    const RunSummary summary = SummaryOf({{CheckStatus::Passed, 1}, {row.status, 2}});
    EXPECT_EQ(row.status == CheckStatus::Passed ? 3 : 2, summary.CountOf(row.status));
    EXPECT_EQ(3, summary.Total());
    EXPECT_EQ(row.fails_run ? 2 : 0, summary.Failing());
    const std::string line = SummaryLine(summary, 5, 1);
    const std::string counted = row.status == CheckStatus::Passed ? "all 3 checks "
                                : row.fails_run                   ? "2 of 3 checks "
                                                                  : ", 2 ";
    EXPECT_NE(std::string::npos, line.find(counted + row.tally)) << line;
  }
}

// A run of a check that is skipped exits 0 and says that no check ran.
TEST(RunSummary, ARunInWhichNoCheckRanSaysSo) {
  ScratchPlugin plugin;
  plugin.Write("description/Xfresnel.res", "CONTAINER Xfresnel { NAME Xfresnel; REAL FRESNEL_IOR { } }");
  plugin.Write("strings_us/description/Xfresnel.str", "STRINGTABLE Xfresnel { Xfresnel \"Fresnel\"; }");
  const CommandResult result =
      RunCommand(Host("validate --only fresnel-defaults --plugin " + plugin.folder()));
  EXPECT_EQ(0, result.status) << result.out << result.err;
  EXPECT_NE(std::string::npos,
            result.out.find("\nvalidate: no check ran, 1 skipped, at strictness 5 (seed 1)\n"))
      << result.out;
}

} // namespace
} // namespace orvane::test
