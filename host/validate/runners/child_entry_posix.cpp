// The check's side of a check run apart on Linux: the check run, and its
// frame written by the process the validator forked, and by no copy of it.
#include <unistd.h>

#include "support/write_all.h"
#include "validate/checks/run_check.h"
#include "validate/runners/child_entry.h"
#include "validate/runners/result_frames.h"

namespace orvane {

int RunCheckInChild(const Check &check, const CheckOptions &options, uint64_t handle,
                    const std::string &token) {
  const pid_t self = getpid();
  const CheckResult result = RunCheck(check, options);
  // A copy of this process that the module forked has run the check too:
  // only the process the validator started answers.
  if (getpid() == self) {
    const std::string frame = ResultFrame(token, result);
    WriteAll(static_cast<int>(handle), frame.data(), frame.size());
  }
  return 0;
}

} // namespace orvane
