/*
 * Builds the whole text of the failures file in memory: a head of comment lines, then, check by
 * check in the report's order, the kept samples and a count of those left out.
 */
#include "validate/run/failures_file.h"

#include "support/quote.h"
#include "validate/checks/law_trial.h"

namespace orvane {

std::string FailuresFile(const RunReport &report, int strictness, uint64_t seed) {
  // The module's path is escaped because a line feed in it would end the comment and leave the
  // rest to be read as a sample.
  std::string text = "# orvane-host validate --save-failures: the failing samples of " +
                     Escaped(report.module) + " at strictness " + std::to_string(strictness) + " (seed " +
                     std::to_string(seed) +
                     "),\n# each after a comment that names its check, what was expected and what was seen;\n"
                     "# orvane-host samples < FILE shades them, orvane-host compare --samples FILE compares "
                     "two modules on them\n";
  if (!report.complete) text += "# the validator did not finish: this file is incomplete\n";
  bool any = false;
  for (const CheckOutcome &outcome : report.outcomes) {
    const FailingSamples &failing = outcome.result.failing;
    // why and line go in as they are, so each must already be a single line.
    for (const FailingSample &sample : failing.kept)
      text += "# " + std::string(outcome.check->id) + ": " + sample.why + "\n" + sample.line + "\n";
    if (failing.more != 0)
      text += "# " + std::string(outcome.check->id) + ": " + std::to_string(failing.more) +
              " more failures left out: a check keeps at most " + std::to_string(kMostFailingSamples) +
              " of its failing samples, in at most " + std::to_string(kMostFailingSampleBytes) +
              " bytes, and fresnel-laws " + std::to_string(kFailingSamplesPerLaw) + " of each law\n";
    any = any || !failing.kept.empty();
  }
  // Tells a reader that the lack of samples is the result.
  if (!any) text += "# no check found a failing sample\n";
  return text;
}

} // namespace orvane
