// The Windows host runs each check in its own process no more than the
// validator does: checks run in this process, one after another, and a
// module that crashes or hangs takes the run with it. See isolation.h.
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
