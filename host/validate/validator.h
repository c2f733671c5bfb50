// orvane-host validate's one way in. The command line builds the request
// whole and hands it here; from then on validate does the rest itself: it
// lists the checks, or runs the one check of a process of its own, or
// locates the module, checks where the reports go, decides where the check
// lines go, reports a crash where the checks run in this process, and runs
// the checks (run/run_checks.h), each through a runner
// (runners/check_runner.h).
#ifndef ORVANE_HOST_VALIDATE_VALIDATOR_H
#define ORVANE_HOST_VALIDATE_VALIDATOR_H

#include <string>
#include <vector>

#include "validate/model/validate_request.h"

namespace orvane {

// A status a check can end in, as validate's help lists it: the prefix of
// its line and its name in the reports ("FAIL failed"), and what it means,
// with the element JUnit holds it in.
struct CheckStatusHelp {
  std::string term;
  std::string text;
};

// Every status, in the order of the table of statuses; for the help.
std::vector<CheckStatusHelp> CheckStatusesHelp();

// Runs request and answers the exit status: done when every check passed
// or was skipped (and for a list, or a check's own process), check failed
// when one did not, stopped when SIGINT or SIGTERM stopped the run.
// ValidateSetupError for a request it cannot take (two of the files it
// writes on one, --list with what only a run takes, an unknown id, a skip
// file that cannot be read, a selection that leaves nothing); HostError when
// the module cannot be found or is another platform's; OutputError when a
// report or the failing samples cannot be written where they go.
int Validate(const ValidateRequest &request);

} // namespace orvane

#endif
