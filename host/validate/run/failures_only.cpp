/*
 * Decides by a status's row whether its check line is printed, and words the count of skipped
 * checks.
 */
#include "validate/run/failures_only.h"

namespace orvane {

bool CheckLinePrinted(CheckStatus status, bool failures_only) {
  return !failures_only || RowOf(status).fails_run;
}

std::string SkippedCountLine(int skipped, bool failures_only) {
  // Without the option the skipped checks have their own lines.
  if (!failures_only || skipped == 0) return "";
  return "validate: " + std::to_string(skipped) + (skipped == 1 ? " check" : " checks") + " " +
         RowOf(CheckStatus::Skipped).tally + " (not shown with --failures-only)\n";
}

} // namespace orvane
