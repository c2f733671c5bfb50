// One check run where it stands: what every runner ends in, in whichever
// process the check runs.
#ifndef ORVANE_HOST_VALIDATE_RUN_CHECK_H
#define ORVANE_HOST_VALIDATE_RUN_CHECK_H

#include "validate/check.h"
#include "validate/check_status.h"
#include "validate/validate_options.h"

namespace orvane {

// Runs one check where it stands: whether what it needs is there, its body,
// and the host's records of everything it loaded. It throws nothing.
CheckResult RunCheck(const Check &check, const ValidateOptions &options);

} // namespace orvane

#endif
