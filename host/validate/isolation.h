// Running one check apart from the validator, so that a module that crashes,
// hangs, prints or forks in it fails that check and nothing more.
#ifndef ORVANE_HOST_VALIDATE_ISOLATION_H
#define ORVANE_HOST_VALIDATE_ISOLATION_H

#include <cstdint>
#include <string>

#include "validate/check.h"

namespace orvane {

// What the check's process said on its standard output and error, as the
// lines after the check's own show it: a few lines, escaped and cut, each
// behind "    | ".
struct IsolatedResult {
  CheckResult result;
  std::string output;
};

// Runs check in a process of its own and waits at most options.timeout
// seconds for it to answer and end. The answer comes back on a channel of
// its own, a pipe, as one frame (ResultFrame): the run's random token, the
// length, then the encoded result; bytes outside a frame are ignored, so a
// module writing to any descriptor cannot give an answer. A process that
// dies of a signal or an exception gives Crashed ("the module crashed
// (SIGSEGV)"), one that ends itself gives Crashed with its exit status, one
// that ends without a whole frame Crashed "ended without an answer (exit
// status N)", and one that does not end in time is killed and gives TimedOut
// ("no answer within N s"). Every process the check started ends with it.
// - POSIX hosts fork: the child leads a process group of its own and runs
//   the check; at the check's end the group is killed, and so is any process
//   that left the group (a daemon), which the validator, a subreaper on
//   Linux, finds among its children.
// - The Windows host starts its own executable again for the one check,
//   `orvane-host validate --run-check ID --result-handle H --result-token T`
//   with the run's options, in a job object that kills it and all it starts
//   when the check ends or the validator dies (RunCheckInChild).
IsolatedResult RunIsolated(const CheckSpec &check, const ValidateOptions &options);

// Whether the validator was asked to stop (SIGINT or SIGTERM, Ctrl-C on
// Windows): a check under way is then ended and RunIsolated answers at
// once, its result Interrupted.
bool ValidatorInterrupted();
// Makes SIGINT and SIGTERM (Ctrl-C) ask the validator to stop.
void CatchInterruptions();

// A fresh random token for one check's frame: 32 hexadecimal digits.
std::string NewResultToken();
// The frame that carries result: "ORVANE-RESULT <token> <length>\n" and the
// encoded result of that length.
std::string ResultFrame(const std::string &token, const CheckResult &result);
// The first whole frame with token in bytes; false when there is none.
bool FindResultFrame(const std::string &bytes, const std::string &token, CheckResult &result);

// What a check's process printed, as IsolatedResult::output shows it.
std::string ShownOutput(const std::string &printed);

// How a check's process ended, as its host saw it.
struct ChildEnd {
  enum class Way { Exited, Crashed, TimedOut, Interrupted } way = Way::Exited;
  long long status = 0; // Exited: its exit status
  std::string crash;    // Crashed: the signal or the exception, by name
};
// The check's result from how its process ended and what its pipe held.
CheckResult ResultOfChild(const ChildEnd &end, const std::string &bytes, const std::string &token,
                          double timeout);

// What the process started for one check on the Windows host does: runs it
// here and writes the frame to the inherited pipe handle. Answers the exit
// status, 0.
int RunCheckInChild(const CheckSpec &check, const ValidateOptions &options, uint64_t handle,
                    const std::string &token);

} // namespace orvane

#endif
