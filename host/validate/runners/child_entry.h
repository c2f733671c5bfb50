// The entry of a check's own process apart: on Linux the child the apart
// runner forks, on Windows this program started again by it as
// `orvane-host validate --run-check ID --result-handle H --result-token -`
// with the run's options.
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_CHILD_ENTRY_H
#define ORVANE_HOST_VALIDATE_RUNNERS_CHILD_ENTRY_H

#include <cstdint>
#include <string>

#include "validate/model/check.h"
#include "validate/model/validate_request.h"

namespace orvane {

// Runs the one check child names with options and answers on its result
// pipe (RunCheckInChild); answers the exit status, 0. ValidateSetupError
// for an id no check has, or without the handle and the token.
int RunChildCheck(const ChildCheck &child, const CheckOptions &options);

// What the process of one check does, once the host has set it apart: runs
// the check here and writes the frame to the result pipe (on Windows the
// inherited handle, on Linux the descriptor). On Windows a token of "-" is
// read from standard input first, as the Windows host gives it. Answers the
// exit status, 0.
int RunCheckInChild(const Check &check, const CheckOptions &options, uint64_t handle,
                    const std::string &token);

} // namespace orvane

#endif
