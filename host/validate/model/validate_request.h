// Everything a validation run is asked, as the command line gives it whole:
// what every check is given, which checks, what the run writes, how it names
// this program, the options that shape verdicts as given, and, in a check's
// own process on Windows, which check to run there.
#ifndef ORVANE_HOST_VALIDATE_MODEL_VALIDATE_REQUEST_H
#define ORVANE_HOST_VALIDATE_MODEL_VALIDATE_REQUEST_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "validate/model/check_options.h"
#include "validate/model/verdict_options.h"

namespace orvane {

// A request the run cannot start with (an unknown id, a selection that
// leaves nothing, options that do not go together); exit status 2.
class ValidateSetupError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The one check a process of its own runs, as the Windows host starts it:
// `validate --run-check ID --result-handle H --result-token T` with the run's
// options. A request with no id is the validator's own.
struct ChildCheck {
  std::string id;
  std::optional<uint64_t> result_handle; // the inherited pipe the answer goes to
  std::optional<std::string> result_token;
};

struct ValidateRequest {
  CheckOptions options;
  bool list = false;             // list what the selection runs, in its order, and run nothing
  std::vector<std::string> only; // ids; empty: every check of the strictness
  std::vector<std::string> skip; // ids
  std::string json;              // report paths, absolute or "-"; empty: none
  std::string junit;
  bool failures_only = false; // only the lines of checks that failed the run, the skipped counted
  // How the command that runs what failed again names this program.
  std::string program = "orvane-host";
  // The options that shape verdicts, as the command line took them and in
  // its order: what the reports record, the command that runs what failed
  // gives again, and a check's own process on Windows is started with.
  std::vector<VerdictOption> verdict_options;
  ChildCheck child;
};

} // namespace orvane

#endif
