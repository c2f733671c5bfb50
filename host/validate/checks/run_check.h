// One check run where it stands: what every runner ends in, in whichever
// process the check runs.
#ifndef ORVANE_HOST_VALIDATE_CHECKS_RUN_CHECK_H
#define ORVANE_HOST_VALIDATE_CHECKS_RUN_CHECK_H

#include "validate/model/check.h"
#include "validate/model/check_options.h"
#include "validate/model/check_status.h"

namespace orvane {

// The result of a fault a check found: failed, "expected …, saw …".
CheckResult FaultResult(const Fault &fault);

// Runs one check where it stands: whether what it needs is there, its body,
// and the host's records of everything it loaded. It throws nothing.
CheckResult RunCheck(const Check &check, const CheckOptions &options);

} // namespace orvane

#endif
