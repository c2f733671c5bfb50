// The validator's own stop and end: SIGINT and SIGTERM (Ctrl-C on Windows)
// ask it to stop, which the run loop and the apart runner both see; and on
// Linux every other signal that ends it waits for the processes of the
// check under way to be ended, and Ctrl-Z stops those processes with it.
#ifndef ORVANE_HOST_VALIDATE_STOP_STOP_REQUESTS_H
#define ORVANE_HOST_VALIDATE_STOP_STOP_REQUESTS_H

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>

namespace orvane {

// Whether the validator was asked to stop (SIGINT or SIGTERM, Ctrl-C on
// Windows): a check under way is then ended and the apart runner answers
// at once, its result Interrupted.
bool ValidatorInterrupted();
// Makes SIGINT and SIGTERM (Ctrl-C) ask the validator to stop. Where checks
// run in this process (--in-process), a check that hangs would never see
// the request: a second one then ends the validator as the signal (or
// Ctrl-C) does by default. A write the signal comes in is resumed.
// On Linux, every other signal of the signal table that would end the
// validator (CatchableEndingSignals: HUP, QUIT, USR1, PIPE, XCPU, PROF,
// the real-time signals, ...) and that has its default action still ends
// it as by default, but once the apart runner has ended the processes of
// the check under way, which would otherwise outlive it (EndingWaits); but
// a fault of the validator's own ends it at once. And a job stop (Ctrl-Z's
// SIGTSTP, SIGTTIN, SIGTTOU) stops the check's processes before the
// validator, and continues them with it. What cannot be caught, SIGKILL and
// SIGSTOP, acts on the validator alone: a check's process ends with a
// killed validator, but a process it started that left its group (a
// daemon) outlives it, and a stopped validator's check runs on.
void CatchInterruptions(bool checks_in_this_process);

// Once the run's checks are over and its report files written, with only
// what is written in place left (run_checks.cpp): from then on a stop
// request that comes after another (a second Ctrl-C) ends the validator as
// the signal does by default, so that a write that waits for good (a FIFO
// no reader opens) cannot keep it.
void SecondStopEnds();

// How long the validator has stood still, stopped by a job stop, since it
// started (on Windows, always none): a check's time is counted without it.
std::chrono::nanoseconds TimeStopped();

#ifndef _WIN32
// While it lives, the processes of a check are under way: a signal that
// ends the validator from outside only ends the wait for them; as it goes,
// that signal, if one came, ends the validator as it would have, every
// process of the check ended.
class EndingWaits {
public:
  EndingWaits();
  ~EndingWaits();
  // From now on the check's process group stops and goes on with the
  // validator (SIGSTOP, then SIGCONT), as long as this lives.
  void StopsWithTheValidator(pid_t group) const;
  EndingWaits(const EndingWaits &) = delete;
  EndingWaits &operator=(const EndingWaits &) = delete;
};

// Whether the wait for a check's processes is to end early: the validator
// was asked to stop, or to end.
bool WaitEnds();

// Gives back the default action of every signal the validator's handlers
// catch (CatchInterruptions), for a check's process.
void DefaultValidatorSignals();
#endif

} // namespace orvane

#endif
