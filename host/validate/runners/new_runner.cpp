// Which runner a run takes, the one place that knows each platform's.
#include "validate/runners/apart_runner.h"
#include "validate/runners/check_runner.h"

namespace orvane {

std::unique_ptr<CheckRunner> NewRunner(const CheckOptions &options,
                                       const std::vector<VerdictOption> &verdict_options) {
  if (options.in_process) return NewInProcessRunner();
#ifdef _WIN32
  return NewApartRunner(OptionWords(verdict_options));
#else
  static_cast<void>(verdict_options);
  return NewApartRunner();
#endif
}

} // namespace orvane
