#include "validate/runners/child_end.h"

#include "support/numbers.h"
#include "validate/journal/steps.h"
#include "validate/runners/result_frames.h"

namespace orvane {

ChildEnd EndOfChild(bool stopped, bool timed_out, const std::string &crash, long long status) {
  ChildEnd end;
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

namespace {

// How the process of a check ended, when that is no answer, in words: "the
// module crashed (SIGSEGV)"; "" when it was stopped, or ended with exit
// status 0, as a check's process ends once it has answered.
std::string NoAnswer(const ChildEnd &end, double timeout) {
  switch (end.way) {
  case ChildEnd::Way::Interrupted: return "";
  case ChildEnd::Way::TimedOut: return "no answer within " + FormatNumber(timeout) + " s";
  case ChildEnd::Way::Crashed: return "the module crashed (" + end.crash + ")";
  case ChildEnd::Way::Exited: break;
  }
  return end.status != 0 ? "the module ended the process (exit status " + std::to_string(end.status) + ")"
                         : "";
}

} // namespace

CheckResult ResultOfChild(const ChildEnd &end, const std::string &bytes, const std::string &token,
                          double timeout, const std::string &step, const std::optional<SampleLine> &sample) {
  if (end.way == ChildEnd::Way::Interrupted)
    return CheckResult{CheckStatus::Interrupted, "the validator was stopped"};
  const std::string during = step.empty() ? "" : " during " + step;
  if (const std::string ended = NoAnswer(end, timeout); !ended.empty()) {
    // A module that crashes, hangs or ends the process as it is loaded or
    // started is unavailable to every check that starts it: one failure.
    CheckResult result{end.way == ChildEnd::Way::TimedOut ? CheckStatus::TimedOut : CheckStatus::Crashed,
                       ended + during, IsStartupStep(step)};
    if (sample)
      result.failing.kept.push_back({SampleLineText(*sample), "expected Output to return, saw " + ended});
    return result;
  }
  CheckResult result;
  if (!FindResultFrame(bytes, token, result))
    return CheckResult{CheckStatus::Crashed,
                       "the check's process ended without an answer (exit status 0)" + during};
  return result;
}

} // namespace orvane
