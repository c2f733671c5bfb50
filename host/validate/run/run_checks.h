// The run loop of orvane-host validate: each selected check through its
// runner, one line per check as it ends, the reports rewritten after each,
// and at the end the command that runs what failed again and the summary.
#ifndef ORVANE_HOST_VALIDATE_RUN_RUN_CHECKS_H
#define ORVANE_HOST_VALIDATE_RUN_RUN_CHECKS_H

#include <string>
#include <vector>

#include "validate/model/validate_request.h"
#include "validate/model/verdict_options.h"
#include "validate/run/check_lines.h"
#include "validate/run/run_summary.h"

namespace orvane {

// Runs the checks the request selects on the module at module_path, writing
// for each a line to lines that starts with its status's prefix ("PASS id:
// title", "FAIL id: title: why", "SKIP …", "ERROR …", "STOP …"; with
// failures_only PASS and SKIP lines left out and the skipped counted in a
// line of their own), then, when some did not pass, the command that runs
// only those (or, where a word of it cannot be pasted into the user's shell,
// why none is shown), the "validate: " summary line, and the reports.
// verdict_options are the request's with the module's file as located.
// ValidateSetupError for a selection it cannot take, HostError when the
// module is another platform's; OutputError when a line or a report cannot
// be written.
RunSummary RunChecks(const ValidateRequest &request, const std::string &module_path,
                     const std::vector<VerdictOption> &verdict_options, const CheckLines &lines);

} // namespace orvane

#endif
