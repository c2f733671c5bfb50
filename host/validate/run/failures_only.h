// What --failures-only leaves of a run's check lines: the lines of the
// checks whose status fails the run (as its row in model/check_status.h
// says), and, for the skipped checks whose lines it leaves out, one line
// that counts them.
#ifndef ORVANE_HOST_VALIDATE_RUN_FAILURES_ONLY_H
#define ORVANE_HOST_VALIDATE_RUN_FAILURES_ONLY_H

#include <string>

#include "validate/model/check_status.h"

namespace orvane {

// Whether the line of a check that ended in status is printed.
bool CheckLinePrinted(CheckStatus status, bool failures_only);

// "validate: 18 checks skipped (not shown with --failures-only)\n" for the
// skipped checks whose lines were left out; "" when none were.
std::string SkippedCountLine(int skipped, bool failures_only);

} // namespace orvane

#endif
