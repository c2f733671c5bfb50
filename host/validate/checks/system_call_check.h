// The check that Output reaches no system call: every sample rendered on a
// thread under a filter that traps each one (support/filtered_thread.h).
#ifndef ORVANE_HOST_VALIDATE_CHECKS_SYSTEM_CALL_CHECK_H
#define ORVANE_HOST_VALIDATE_CHECKS_SYSTEM_CALL_CHECK_H

#include <optional>
#include <string>

#include "samples/sample_lines.h"
#include "support/filtered_thread.h"
#include "validate/model/check.h"
#include "validate/model/check_status.h"

namespace orvane {

// Every sample rendered with its own index and invert switch (where the
// shader declares them; else at the defaults), on new nodes that render a
// block of samples at once, each Output on the filtered thread. A call
// trapped there ends the check's process at once (EndAtTrappedCall,
// validate/journal/step_journal.h), since the thread the trap keeps may hold
// the heap's locks; the validator then gives TrappedCallResult. Skipped,
// saying why, where the filter cannot be had (--in-process, a system or a
// kernel without one, a sanitizer's runtime that makes calls of its own).
Verdict NoSystemCall(CheckContext &context);

// The check's result for a call the filter trapped, at the step the check's
// process was at ("Output of the samples line '…'", or "" where none is
// known): a failure naming the call, one of Output's crash whose handler
// made it, or a host error where the host's own code made it. For the
// validator, once the check's process has ended at the call; sample, the
// step's sample where it has one, is the check's failing sample.
CheckResult TrappedCallResult(const TrappedCall &call, const std::string &step,
                              const std::optional<SampleLine> &sample);

} // namespace orvane

#endif
