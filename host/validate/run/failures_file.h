// The file --save-failures writes: the failing samples of a run's checks so
// far, each as the line `orvane-host samples` reads (and `compare --samples`),
// after a comment that names its check and says what was expected there and
// what was seen; marked incomplete until the run ends. The lines are
// rewritten by this host from the samples it read back, and the comments are
// escaped, so the file holds no line `samples` refuses.
#ifndef ORVANE_HOST_VALIDATE_RUN_FAILURES_FILE_H
#define ORVANE_HOST_VALIDATE_RUN_FAILURES_FILE_H

#include <cstdint>
#include <string>

#include "validate/run/report.h"

namespace orvane {

// The file's text for report's checks, the run at strictness and seed.
std::string FailuresFile(const RunReport &report, int strictness, uint64_t seed);

} // namespace orvane

#endif
