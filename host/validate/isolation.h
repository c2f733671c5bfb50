// Running one check apart from the validator, so that a module that crashes,
// hangs, prints or forks in it fails that check and nothing more.
#ifndef ORVANE_HOST_VALIDATE_ISOLATION_H
#define ORVANE_HOST_VALIDATE_ISOLATION_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "validate/check.h"
#include "validate/check_status.h"
#include "validate/validate_options.h"

namespace orvane {

// The apart runner (NewApartRunner) runs each check in a process of its own
// and waits at most options.timeout seconds for it to answer and end. The
// answer comes back on a channel of its own, a pipe, as one frame
// (ResultFrame): the run's random token, the length, then the encoded
// result; bytes outside a frame are ignored, so a module writing to any
// descriptor cannot give an answer. A process that dies of a signal or an
// exception gives Crashed ("the module crashed (SIGSEGV)"), one that ends
// itself gives Crashed with its exit status, one that ends without a whole
// frame Crashed "ended without an answer (exit status N)", and one that does
// not end in time is killed and gives TimedOut ("no answer within N s");
// each of those names the step the check was at where the host can read it
// ("during Output of the samples line '…'"; on Windows a crash only, which
// the child reports on its way out). Every process the check started ends
// with it. What the host itself cannot do for the check (a pipe, a process)
// gives HostError, and so, on Linux, does a signal another process sent the
// check's process that ended it, one of those the signal table
// (support/signal_names.h) holds for an end from outside ("its process was
// ended by SIGTERM from process N, outside the check"): the child notes the
// sender on the shared page. A signal the check's process sends itself, and
// every fault, stays Crashed; so does a crash signal sent from outside,
// whose handler would take the sanitizers' place.
// This holds against a module that crashes, hangs, exits, prints, writes to
// any descriptor, forks or starts processes. It does not hold against one
// written to deceive the check: that code runs in the check's process and
// can read the token, the shared page and everything the check holds, and
// write a passing frame of its own.
// - The Linux host forks: the child leads a process group of its own and
//   runs the check (RunCheckInChild), leaving its steps on a page it shares
//   with the validator; what it prints comes back on a pipe the validator
//   drains, keeping the first 64 KiB. At the check's end the group is
//   killed, and so is any process that left the group (a daemon) and became
//   the validator's child during the check: the validator is a subreaper.
//   A child the validator had before the check is left alone.
// - The Windows host starts its own executable again for the one check,
//   `orvane-host validate --run-check ID --result-handle H --result-token -`
//   with the run's options, in a job object that kills it and all it starts
//   when the check ends or the validator dies (RunCheckInChild). The token
//   is not on the command line: the child reads it from its standard input,
//   a pipe the validator writes it to and closes.

// Whether the validator was asked to stop (SIGINT or SIGTERM, Ctrl-C on
// Windows): a check under way is then ended and the apart runner answers
// at once, its result Interrupted.
bool ValidatorInterrupted();
// Makes SIGINT and SIGTERM (Ctrl-C) ask the validator to stop. Where checks
// run in this process (--in-process), a check that hangs would never see
// the request: a second one then ends the validator as the signal (or
// Ctrl-C) does by default. A write the signal comes in is resumed.
// On Linux, every other end from outside of the signal table (HUP, QUIT,
// USR1, USR2, ALRM) that has its default action still ends the validator
// as by default, but once the apart runner has ended the processes of the
// check under way, which would otherwise outlive it.
void CatchInterruptions(bool checks_in_this_process);

// A fresh random token for one check's frame: 32 hexadecimal digits.
std::string NewResultToken();
// The frame that carries result: "ORVANE-RESULT <token> <length>\n" and the
// encoded result of that length.
std::string ResultFrame(const std::string &token, const CheckResult &result);
// The first whole frame with token in bytes; false when there is none.
bool FindResultFrame(const std::string &bytes, const std::string &token, CheckResult &result);
// The frame that carries the step a check's process was at when it crashed,
// where no memory is shared with it (Windows): "ORVANE-STEP <token>
// <length>\n" and the step's text.
std::string StepFrame(const std::string &token, const std::string &step);
// The step of the first whole step frame with token in bytes, or "".
std::string FindStepFrame(const std::string &bytes, const std::string &token);

// The most one read of a check's pipe takes.
inline constexpr size_t kPipeReadBytes = 65536;

// What the result pipe of a check's process held: its last bytes, up to a
// bound, so that a module that floods it cannot grow the validator while no
// frame is whole.
class AnswerBytes {
public:
  // Takes the memory for what is kept at once, with a read's more.
  void Reserve();
  void Append(const char *bytes, size_t size);
  const std::string &bytes() const { return bytes_; }

private:
  std::string bytes_;
};

// What a check's process printed: the first bytes of it, up to a bound, and
// how much there was in all.
class PrintedOutput {
public:
  // Takes the memory for what is kept at once.
  void Reserve();
  void Append(const char *bytes, size_t size);
  // As CheckRun::output shows it.
  std::string Shown() const;

private:
  std::string kept_;
  uint64_t bytes_ = 0, lines_ = 0;
  bool in_line_ = false; // the last byte was not a line break
};

// How a check's process ended, as its host saw it.
struct ChildEnd {
  enum class Way { Exited, Crashed, TimedOut, Interrupted } way = Way::Exited;
  long long status = 0; // Exited: its exit status
  std::string crash;    // Crashed: the signal or the exception, by name
};
// How a process ended: Interrupted when the validator was stopped,
// TimedOut when it was out of time, else Crashed when crash names what ended
// it, else Exited with status.
ChildEnd EndOfChild(bool stopped, bool timed_out, const std::string &crash, long long status);
// The check's result from how its process ended, what its pipe held, and
// the step it left ("" when none).
CheckResult ResultOfChild(const ChildEnd &end, const std::string &bytes, const std::string &token,
                          double timeout, const std::string &step);

// What the process of one check does, once the host has set it apart: runs
// the check here and writes the frame to the result pipe (on Windows the
// inherited handle, on Linux the descriptor). On Windows a token of "-" is
// read from standard input first, as the Windows host gives it. Answers the
// exit status, 0.
int RunCheckInChild(const Check &check, const ValidateOptions &options, uint64_t handle,
                    const std::string &token);

} // namespace orvane

#endif
