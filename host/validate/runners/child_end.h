// How a check's process ended, and the check's result from it: what the
// apart runner of each platform makes of its child once it is gone.
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_CHILD_END_H
#define ORVANE_HOST_VALIDATE_RUNNERS_CHILD_END_H

#include <string>

#include "validate/model/check_status.h"

namespace orvane {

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

} // namespace orvane

#endif
