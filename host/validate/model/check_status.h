// What a check's run comes to: its status, one row of a table each, and the
// result that carries it.
#ifndef ORVANE_HOST_VALIDATE_MODEL_CHECK_STATUS_H
#define ORVANE_HOST_VALIDATE_MODEL_CHECK_STATUS_H

#include <cstddef>
#include <iterator>
#include <string>

#include "validate/model/failing_samples.h"

namespace orvane {

// What a check's run came to.
enum class CheckStatus { Passed, Failed, Crashed, TimedOut, Skipped, HostError, Interrupted };

// How a run's JUnit report holds a check of a status.
enum class JunitElement { None, Failure, Error, Skipped };

// Everything a status is, in one row: the summary, the exit status, the
// check's line, its frame from the check's process and both reports read it
// here.
struct StatusRow {
  CheckStatus status;
  const char *report_name; // in JSON and as JUnit's type: "timed-out"
  const char *prefix;      // what the check's line starts with: "FAIL"
  const char *colour;      // the prefix's colour on a terminal (an SGR escape)
  char letter;             // in the frame the check's process answers with
  bool fails_run;          // a run with one such check does not pass (exit 1)
  JunitElement junit;
  // What the summary line counts it as, together with every status of the
  // same words: "failed" for a fault, a crash and a hang alike.
  const char *tally;
  // What it means, as validate's help says it (README holds its table of
  // statuses to the help).
  const char *meaning;
};

// The rows, in the order of CheckStatus. On a terminal passes are green,
// faults red, what did not run yellow and the host's own trouble magenta.
inline constexpr StatusRow kStatusRows[] = {
    {CheckStatus::Passed, "passed", "PASS", "\033[32m", 'P', false, JunitElement::None, "passed",
     "the check found no fault"},
    {CheckStatus::Failed, "failed", "FAIL", "\033[1;31m", 'F', true, JunitElement::Failure, "failed",
     "the check found a fault of the module; the line says what was expected and what was seen"},
    {CheckStatus::Crashed, "crashed", "FAIL", "\033[1;31m", 'C', true, JunitElement::Failure, "failed",
     "the check's process died of a signal or an exception, the module ended it, or it ended without an "
     "answer; the line names the step: the call into the module it came in, on whichever of the check's "
     "threads it came, and for Output the samples line that repeats it"},
    {CheckStatus::TimedOut, "timed-out", "FAIL", "\033[1;31m", 'T', true, JunitElement::Failure, "failed",
     "no answer within --timeout seconds; on Linux the line names the step, and the first such line of a run "
     "names --timeout too"},
    {CheckStatus::Skipped, "skipped", "SKIP", "\033[33m", 'S', false, JunitElement::Skipped, "skipped",
     "the check cannot run on this module, because what it needs is missing, an earlier check found the "
     "module cannot load or start, or the plug-in went missing during the run; or it cannot run here, saying "
     "why (no-system-call on Windows, with --in-process, or where the kernel or libseccomp gives no filter); "
     "or --skip ID=REASON left it out, with the reason"},
    {CheckStatus::HostError, "host-error", "ERROR", "\033[35m", 'H', true, JunitElement::Error,
     "could not be run (host error)",
     "the host itself could not run the check: no pipe, process, memory or thread for it, a signal another "
     "process sent the check's process, a system call its own code made on the thread that runs Output under "
     "the filter, a plug-in folder, module file or res/ that was moved or removed during the run (which the "
     "check failed for and every check after it is skipped for), or a call it would have made out of the "
     "contract's order, which it refuses (alloc, init, then for each render InitRender, Output, FreeRender; "
     "the destructor last); no verdict on the module, but the run does not pass, and the summary counts host "
     "errors apart"},
    {CheckStatus::Interrupted, "interrupted", "STOP", "\033[33m", 'I', true, JunitElement::Failure, "failed",
     "the run was stopped (SIGINT, SIGTERM, Ctrl-C) while the check ran"},
};

inline constexpr size_t kStatusCount = std::size(kStatusRows);

constexpr bool StatusRowsInOrder() {
  for (size_t i = 0; i < kStatusCount; ++i)
    if (static_cast<size_t>(kStatusRows[i].status) != i) return false;
  return static_cast<size_t>(CheckStatus::Interrupted) + 1 == kStatusCount;
}
static_assert(StatusRowsInOrder(), "one row per status, in the order of CheckStatus");

inline const StatusRow &RowOf(CheckStatus status) { return kStatusRows[static_cast<int>(status)]; }
// Its name in the reports: "timed-out" for TimedOut.
inline const char *StatusName(CheckStatus status) { return RowOf(status).report_name; }

// The message of a host error starts with this, and names what failed.
inline constexpr char kHostCannotRun[] = "the host cannot run the check: ";

struct CheckResult {
  CheckStatus status = CheckStatus::Passed;
  std::string message;             // empty when it passed
  bool module_unavailable = false; // the module could not be loaded, started or register its shader
  // The samples a check that failed, crashed or timed out found failing;
  // none for any other status.
  FailingSamples failing{};
};

// The host's own failure to run a check: HostError, "the host cannot run
// the check: " and what (what failed, and why).
inline CheckResult HostFailure(const std::string &what) {
  return CheckResult{CheckStatus::HostError, kHostCannotRun + what};
}

} // namespace orvane

#endif
