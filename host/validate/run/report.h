// The reports a validation run writes for CI systems: one JSON object, and
// JUnit XML. Each is written twice: marked incomplete before the first check
// runs, so that a run that dies leaves no report that reads as a pass, and
// whole at the end.
#ifndef ORVANE_HOST_VALIDATE_RUN_REPORT_H
#define ORVANE_HOST_VALIDATE_RUN_REPORT_H

#include <string>
#include <vector>

#include "support/shell_words.h"
#include "validate/model/check.h"
#include "validate/model/check_status.h"
#include "validate/model/verdict_options.h"

namespace orvane {

struct CheckOutcome {
  const Check *check;
  CheckResult result;
  double seconds = 0.0;
};

struct RunReport {
  std::string module; // the module's path
  const std::vector<VerdictOption> *options = nullptr;
  bool complete = false; // every selected check has run
  std::vector<CheckOutcome> outcomes;
  // The command that runs again the checks so far that did not pass; no
  // words when none.
  ShellCommand rerun;
};

std::string JsonReport(const RunReport &report);
std::string JunitReport(const RunReport &report);

} // namespace orvane

#endif
