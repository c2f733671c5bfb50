// On the Windows host the checks run in this process, one after another: a
// module that crashes or hangs there takes the run with it, and no timeout
// applies. See isolation.h.
#include "validate/isolation.h"

namespace orvane {

bool IsolatesChecks() { return false; }

CheckResult RunIsolated(const std::function<CheckResult()> &run, double) {
  try {
    return run();
  } catch (const std::exception &error) {
    return CheckResult{CheckStatus::Failed, std::string("expected the check to run, saw ") + error.what()};
  }
}

} // namespace orvane
