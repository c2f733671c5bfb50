// The two ways a command line or its input can be unusable, each reported
// in one line and ending the command with ExitStatus::Unusable.
#ifndef ORVANE_HOST_CLI_USAGE_ERROR_H
#define ORVANE_HOST_CLI_USAGE_ERROR_H

#include <stdexcept>

namespace orvane {

// A command line that cannot be run; its line ends with where the help is.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Input that cannot be read.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

} // namespace orvane

#endif
