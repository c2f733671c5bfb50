// The entry of a check's own process on Windows, which the apart runner
// starts as this program again: `orvane-host validate --run-check ID
// --result-handle H --result-token -` with the run's options.
#ifndef ORVANE_HOST_VALIDATE_CHILD_ENTRY_H
#define ORVANE_HOST_VALIDATE_CHILD_ENTRY_H

#include "validate/validate_request.h"

namespace orvane {

// Runs the one check child names with options and answers on its result
// pipe (RunCheckInChild); answers the exit status, 0. ValidateSetupError
// for an id no check has, or without the handle and the token.
int RunChildCheck(const ChildCheck &child, const ValidateOptions &options);

} // namespace orvane

#endif
