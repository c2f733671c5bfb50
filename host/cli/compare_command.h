// orvane-host compare: one seeded set of samples through two modules, the
// host loads both (the Linux module and the macOS one, or a build before and
// after a change), and their colours compared bit for bit.
#ifndef ORVANE_HOST_CLI_COMPARE_COMMAND_H
#define ORVANE_HOST_CLI_COMPARE_COMMAND_H

#include "cli/command_line.h"

namespace orvane {

// UsageError when no second module is named.
void CheckCompareArguments(const CompareArguments &arguments);
// Prints "N samples, bit-identical", or the first differing samples lines
// with both colours and how many differed. Answers the exit status: Done
// when every colour has the same bits, CheckFailed when any differs, Unusable
// when a module left diagnostics or allocations behind.
int CompareCommand(const Arguments &arguments);

} // namespace orvane

#endif
