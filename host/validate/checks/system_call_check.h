// The check that Output reaches no system call: every sample rendered on a
// thread under a filter that traps each one (support/filtered_thread.h).
#ifndef ORVANE_HOST_VALIDATE_CHECKS_SYSTEM_CALL_CHECK_H
#define ORVANE_HOST_VALIDATE_CHECKS_SYSTEM_CALL_CHECK_H

#include "validate/model/check.h"

namespace orvane {

// Every sample rendered with its own index and invert switch (where the
// shader declares them; else at the defaults), on new nodes that render a
// block of samples at once, each Output on the filtered thread: a call
// trapped there fails the check, naming it and the samples line it came in;
// one the host's own code made there is a host error. Skipped,
// saying why, where the filter cannot be had (--in-process, a system or a
// kernel without one, a sanitizer's runtime that makes calls of its own).
Verdict NoSystemCall(CheckContext &context);

} // namespace orvane

#endif
