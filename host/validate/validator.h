// orvane-host validate's one way in. The command line builds the request
// whole and hands it here; from then on validate does the rest itself: it
// lists the checks, or runs the one check of a process of its own, or
// locates the module, checks where the reports go, decides where the check
// lines go, reports a crash where the checks run in this process, and runs
// the checks (run/run_checks.h), each through a runner
// (runners/check_runner.h).
#ifndef ORVANE_HOST_VALIDATE_VALIDATOR_H
#define ORVANE_HOST_VALIDATE_VALIDATOR_H

#include "validate/model/validate_request.h"

namespace orvane {

// Runs request and answers the exit status: done when every check passed
// or was skipped (and for a list, or a check's own process), check failed
// when one did not, stopped when SIGINT or SIGTERM stopped the run.
// ValidateSetupError for a request it cannot take (two reports on one file,
// --list with what only a run takes, an unknown id, a selection that leaves
// nothing); HostError when the module cannot be found or is another
// platform's; OutputError when a report cannot be written where it goes.
int Validate(const ValidateRequest &request);

} // namespace orvane

#endif
