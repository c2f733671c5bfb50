// Running one check apart from the validator, so that a module that crashes
// or hangs in it fails that check and nothing more.
#ifndef ORVANE_HOST_VALIDATE_ISOLATION_H
#define ORVANE_HOST_VALIDATE_ISOLATION_H

#include <string>

#include "validate/check.h"

namespace orvane {

// Runs check in a process of its own and waits at most options.timeout
// seconds for its result, which comes back through a pipe as one status
// letter and the message (EncodeResult). A process that dies of a signal or
// an exception gives Crashed ("the module crashed (SIGSEGV)"), one that ends
// itself gives Crashed with its exit status, and one that does not answer in
// time is killed and gives TimedOut ("no answer within N s").
// - POSIX hosts fork, and the child runs the check.
// - The Windows host starts its own executable again for the one check:
//   `orvane-host validate --run-check ID` with the run's options, which runs
//   RunCheck and writes its encoded result to standard output
//   (RunCheckInChild).
CheckResult RunIsolated(const CheckSpec &check, const ValidateOptions &options);

// A result as it crosses the pipe, and back; false for text that is none.
std::string EncodeResult(const CheckResult &result);
bool DecodeResult(const std::string &text, CheckResult &result);

// What the process started for one check does: runs it here and writes the
// encoded result to standard output. Answers the exit status, 0.
int RunCheckInChild(const CheckSpec &check, const ValidateOptions &options);

} // namespace orvane

#endif
