// What a check's run comes to: its status, one row of a table each, and the
// result that carries it.
#ifndef ORVANE_HOST_VALIDATE_MODEL_CHECK_STATUS_H
#define ORVANE_HOST_VALIDATE_MODEL_CHECK_STATUS_H

#include <cstddef>
#include <iterator>
#include <string>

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
};

// The rows, in the order of CheckStatus:
// - passed: the check found no fault;
// - failed: the check found a fault of the module, which the line names;
// - crashed: the check's process died of a signal or an exception, or the
//   module ended it, or it ended without an answer;
// - timed out: the check gave no answer within --timeout seconds;
// - skipped: the check cannot run on this module (what it needs is not
//   there, or an earlier check found the module unavailable);
// - host error: the host itself could not run the check (no pipe, process,
//   memory or thread for it): no verdict on the module, but no pass;
// - interrupted: the run was stopped while the check ran.
// On a terminal passes are green, faults red, what did not run yellow and
// the host's own trouble magenta.
inline constexpr StatusRow kStatusRows[] = {
    {CheckStatus::Passed, "passed", "PASS", "\033[32m", 'P', false, JunitElement::None, "passed"},
    {CheckStatus::Failed, "failed", "FAIL", "\033[1;31m", 'F', true, JunitElement::Failure, "failed"},
    {CheckStatus::Crashed, "crashed", "FAIL", "\033[1;31m", 'C', true, JunitElement::Failure, "failed"},
    {CheckStatus::TimedOut, "timed-out", "FAIL", "\033[1;31m", 'T', true, JunitElement::Failure, "failed"},
    {CheckStatus::Skipped, "skipped", "SKIP", "\033[33m", 'S', false, JunitElement::Skipped, "skipped"},
    {CheckStatus::HostError, "host-error", "ERROR", "\033[35m", 'H', true, JunitElement::Error,
     "could not be run (host error)"},
    {CheckStatus::Interrupted, "interrupted", "STOP", "\033[33m", 'I', true, JunitElement::Failure, "failed"},
};

inline constexpr size_t kStatusCount = std::size(kStatusRows);

constexpr bool StatusRowsInOrder() {
  for (size_t i = 0; i < kStatusCount; ++i)
    if (static_cast<size_t>(kStatusRows[i].status) != i) return false;
  return static_cast<size_t>(CheckStatus::Interrupted) + 1 == kStatusCount;
}
static_assert(StatusRowsInOrder(), "one row per status, in the order of CheckStatus");

inline const StatusRow &RowOf(CheckStatus status) { return kStatusRows[static_cast<int>(status)]; }
// "passed", "failed", "crashed", "timed-out", "skipped", "host-error", "interrupted"
inline const char *StatusName(CheckStatus status) { return RowOf(status).report_name; }

// The message of a host error starts with this, and names what failed.
inline constexpr char kHostCannotRun[] = "the host cannot run the check: ";

struct CheckResult {
  CheckStatus status = CheckStatus::Passed;
  std::string message;             // empty when it passed
  bool module_unavailable = false; // the module could not be loaded, started or register its shader
};

// The host's own failure to run a check: HostError, "the host cannot run
// the check: " and what (what failed, and why).
inline CheckResult HostFailure(const std::string &what) {
  return CheckResult{CheckStatus::HostError, kHostCannotRun + what};
}

} // namespace orvane

#endif
