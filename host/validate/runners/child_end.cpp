/*
 * Turns what an apart runner saw of a check's process into the check's result. EndOfChild settles
 * on one way the process ended, then ResultOfChild words it, and only an exit with status 0 has
 * the pipe's bytes searched for an answer.
 */
#include "validate/runners/child_end.h"

#include "support/numbers.h"
#include "validate/journal/steps.h"
#include "validate/runners/result_frames.h"

namespace orvane {

ChildEnd EndOfChild(bool stopped, bool timed_out, const std::string &crash, long long status) {
  ChildEnd end;
  // The first cause that holds wins: with timed_out set and a crash named too, the end is TimedOut
  // and the name is dropped.
  if (stopped)
    end.way = ChildEnd::Way::Interrupted;
  else if (timed_out)
    end.way = ChildEnd::Way::TimedOut;
  else if (!crash.empty())
    end.way = ChildEnd::Way::Crashed, end.crash = crash;
  else
    end.status = status;
  return end;
}

CheckResult ResultOfChild(const ChildEnd &end, const std::string &bytes, const std::string &token,
                          double timeout, const std::string &step) {
  const std::string during = step.empty() ? "" : " during " + step;
  // A module that crashes, hangs or ends the process as it is loaded or
  // started is unavailable to every check that starts it: one failure.
  const bool unavailable = IsStartupStep(step);
  switch (end.way) {
  case ChildEnd::Way::Interrupted: return CheckResult{CheckStatus::Interrupted, "the validator was stopped"};
  case ChildEnd::Way::TimedOut:
    return CheckResult{CheckStatus::TimedOut, "no answer within " + FormatNumber(timeout) + " s" + during,
                       unavailable};
  case ChildEnd::Way::Crashed:
    return CheckResult{CheckStatus::Crashed, "the module crashed (" + end.crash + ")" + during, unavailable};
  case ChildEnd::Way::Exited: break;
  }
  // A nonzero status outweighs the pipe: after exit status 3, even a whole answer in bytes is not
  // read.
  if (end.status != 0)
    return CheckResult{CheckStatus::Crashed,
                       "the module ended the process (exit status " + std::to_string(end.status) + ")" +
                           during,
                       unavailable};
  CheckResult result;
  if (!FindResultFrame(bytes, token, result))
    return CheckResult{CheckStatus::Crashed,
                       "the check's process ended without an answer (exit status 0)" + during};
  return result;
}

} // namespace orvane
