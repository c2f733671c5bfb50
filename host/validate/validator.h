// orvane-host validate: tries a shader module at rising strictness, each
// check of the table (check.h) through a runner (check_runner.h), in a
// process of its own with a timeout unless asked otherwise, and reports one
// line per check, a summary, and on request JSON and JUnit XML.
#ifndef ORVANE_HOST_VALIDATE_VALIDATOR_H
#define ORVANE_HOST_VALIDATE_VALIDATOR_H

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "validate/check.h"
#include "validate/run_summary.h"
#include "validate/validate_options.h"
#include "validate/verdict_options.h"

namespace orvane {

// A selection or set-up the run cannot start with; exit status 2.
class ValidateSetupError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct ValidateRequest {
  ValidateOptions options;
  std::vector<std::string> only; // ids; empty: every check of the strictness
  std::vector<std::string> skip; // ids
  std::string json;              // report paths; empty: none
  std::string junit;
  bool failures_only = false; // only the lines of checks that failed the run, the skipped counted
  bool colour = false;        // the statuses in a terminal's colours
  bool progress = false;      // the check under way as a status line its line replaces (a terminal's)
  // How the command that runs what failed again names this program.
  std::string program = "orvane-host";
  // What the reports record and that command gives again, in its order;
  // the words a check's own process is started with on Windows.
  std::vector<VerdictOption> verdict_options;
};

// The checks the request selects, in the order they run: by strictness, then
// --only and --skip; shuffled by the seed at strictness 10.
// ValidateSetupError for an unknown id or a selection that leaves nothing.
std::vector<const Check *> SelectChecks(const ValidateRequest &request);

// One line per check the request selects (SelectChecks), in the order a run
// takes them: id, level, title. ValidateSetupError as SelectChecks gives.
void ListChecks(const ValidateRequest &request, std::FILE *out);

// Runs the selected checks, writing for each a line that starts with its
// status's prefix ("PASS id: title", "FAIL id: title: why", "SKIP …",
// "ERROR …", "STOP …"; with failures_only PASS and SKIP lines left out and
// the skipped counted in a line of their own), then, when
// some did not pass, the command that runs only those (or, where a word of
// it cannot be pasted into the user's shell, why none is shown), the
// "validate: " summary line, and the reports. ValidateSetupError when the module cannot
// be found, HostError when it is another platform's; OutputError when a
// report cannot be written.
ValidateSummary Validate(const ValidateRequest &request, std::FILE *out);

} // namespace orvane

#endif
