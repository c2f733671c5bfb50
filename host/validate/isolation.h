// Running one check apart from the validator, so that a module that crashes
// or hangs in it fails that check and nothing more.
#ifndef ORVANE_HOST_VALIDATE_ISOLATION_H
#define ORVANE_HOST_VALIDATE_ISOLATION_H

#include <functional>

#include "validate/check.h"

namespace orvane {

// Runs run in a child process and waits at most timeout seconds for its
// result, which comes back through a pipe. A child killed by a signal gives
// Crashed ("the module crashed (SIGSEGV)"), one that ends the process itself
// gives Crashed with its exit status, and one that does not answer in time is
// killed and gives TimedOut ("no answer within N s"). Where processes cannot
// be forked (the Windows host), run runs in this process and no timeout
// applies.
CheckResult RunIsolated(const std::function<CheckResult()> &run, double timeout);

// Whether RunIsolated runs checks in a process of their own here.
bool IsolatesChecks();

} // namespace orvane

#endif
