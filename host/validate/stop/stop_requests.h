// The validator's own stop and end: SIGINT and SIGTERM (Ctrl-C on Windows)
// ask it to stop, which the run loop and the apart runner both see; and on
// Linux the other ends from outside wait for the processes of the check
// under way to be ended.
#ifndef ORVANE_HOST_VALIDATE_STOP_STOP_REQUESTS_H
#define ORVANE_HOST_VALIDATE_STOP_STOP_REQUESTS_H

namespace orvane {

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
// check under way, which would otherwise outlive it (EndingWaits).
void CatchInterruptions(bool checks_in_this_process);

#ifndef _WIN32
// While it lives, the processes of a check are under way: a signal that
// ends the validator from outside only ends the wait for them; as it goes,
// that signal, if one came, ends the validator as it would have, every
// process of the check ended.
class EndingWaits {
public:
  EndingWaits();
  ~EndingWaits();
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
