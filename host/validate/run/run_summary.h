// The end of a validation run: its checks counted per status, and the
// summary line that says what they came to.
#ifndef ORVANE_HOST_VALIDATE_RUN_RUN_SUMMARY_H
#define ORVANE_HOST_VALIDATE_RUN_RUN_SUMMARY_H

#include <array>
#include <cstdint>
#include <string>

#include "validate/model/check_status.h"

namespace orvane {

// The checks that ran, counted by their status's row.
struct RunSummary {
  std::array<int, kStatusCount> counts{};
  bool stopped = false; // SIGINT or SIGTERM stopped the run; the reports hold the checks so far

  void Count(CheckStatus status) { ++counts[static_cast<size_t>(status)]; }
  int CountOf(CheckStatus status) const { return counts[static_cast<size_t>(status)]; }
  int Total() const;
  // The checks of a status that fails the run.
  int Failing() const;
};

// The last line of a run that finished, counting the checks by what each
// status row tallies them as, "at strictness S (seed N)": when none failed,
// those that passed ("all 3 checks passed", or "no check ran"), else the
// failing ones ("2 of 5 checks failed, 1 could not be run (host error)");
// then every status that neither passes nor fails with its count ("1
// skipped,").
std::string SummaryLine(const RunSummary &summary, int strictness, uint64_t seed);

} // namespace orvane

#endif
