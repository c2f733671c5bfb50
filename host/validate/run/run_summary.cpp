#include "validate/run/run_summary.h"

#include <utility>
#include <vector>

#include "support/format.h"

namespace orvane {

namespace {

// The checks of the statuses that fail the run (failing) or do not, each
// group of equal tallies once, in the order of the rows.
std::vector<std::pair<const char *, int>> Tallies(const RunSummary &summary, bool failing) {
  std::vector<std::pair<const char *, int>> tallies;
  for (const StatusRow &row : kStatusRows) {
    const int count = summary.CountOf(row.status);
    if (row.fails_run != failing || count == 0) continue;
    auto same = tallies.begin();
    while (same != tallies.end() && std::string(same->first) != row.tally) ++same;
    if (same == tallies.end())
      tallies.emplace_back(row.tally, count);
    else
      same->second += count;
  }
  return tallies;
}

// How many checks, as the summary counts them: "the 1 check", "all 3 checks".
std::string AllOf(int count) {
  return count == 1 ? "the 1 check" : "all " + std::to_string(count) + " checks";
}
std::string OfChecks(int part, int count) {
  return count == 1 ? "the 1 check" : std::to_string(part) + " of " + std::to_string(count) + " checks";
}

} // namespace

int RunSummary::Total() const {
  int total = 0;
  for (const int count : counts) total += count;
  return total;
}

int RunSummary::Failing() const {
  int failing = 0;
  for (const StatusRow &row : kStatusRows)
    if (row.fails_run) failing += CountOf(row.status);
  return failing;
}

std::string SummaryLine(const RunSummary &summary, int strictness, uint64_t seed) {
  const std::string at =
      Formatted(" at strictness %d (seed %llu)\n", strictness, static_cast<unsigned long long>(seed));
  // Every status that neither passed nor failed the run, with its count:
  // what did not run (", 2 skipped").
  const char *passed = RowOf(CheckStatus::Passed).tally;
  std::string others;
  int passes = 0;
  for (const auto &[tally, count] : Tallies(summary, false)) {
    if (std::string(tally) == passed)
      passes = count;
    else
      others += ", " + std::to_string(count) + " " + tally;
  }
  const std::string after = others.empty() ? "" : others + ",";
  std::string counted;
  if (summary.Failing() > 0) {
    for (const auto &[tally, count] : Tallies(summary, true))
      counted += counted.empty() ? OfChecks(count, summary.Total()) + " " + tally
                                 : ", " + std::to_string(count) + " " + tally;
  } else {
    counted = passes > 0 ? AllOf(passes) + " " + passed : "no check ran";
  }
  return "validate: " + counted + after + at;
}

} // namespace orvane
