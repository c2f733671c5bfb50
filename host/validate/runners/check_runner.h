// How a check runs: every way goes through one CheckRunner, which ends in
// RunCheck (checks/run_check.h) wherever the check runs and answers the
// check's result with what its process printed. Three runners, each owning
// what it opens for a check:
// - in this process (--in-process): a crash of the module is the run's, its
//   crash report naming the check and its step (WriteCheckUnderWay);
// - apart, in a process of its own (apart_runner.h), one runner for each
//   platform: on Linux it forks, with pipes and a shared page; on Windows it
//   starts this program again, with a pipe, a job object and the words of
//   the options that shape verdicts.
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_CHECK_RUNNER_H
#define ORVANE_HOST_VALIDATE_RUNNERS_CHECK_RUNNER_H

#include <memory>
#include <vector>

#include "validate/model/check.h"
#include "validate/model/check_options.h"
#include "validate/model/check_status.h"
#include "validate/model/verdict_options.h"
#include "validate/runners/printed_output.h"

namespace orvane {

// A check's result, and what its process printed meanwhile (nothing where
// the runner does not catch it: in this process, and on Windows).
struct CheckRun {
  CheckResult result;
  PrintedOutput printed;
};

class CheckRunner {
public:
  virtual ~CheckRunner() = default;
  // Runs check with options; it throws nothing, the host's own failures
  // being HostError results.
  virtual CheckRun Run(const Check &check, const CheckOptions &options) = 0;
};

// Every check in this process, one after the other.
std::unique_ptr<CheckRunner> NewInProcessRunner();

// The runner of a run with options: in this process for --in-process, else
// apart; a Windows check's process is started with the words of
// verdict_options, as the run takes them.
std::unique_ptr<CheckRunner> NewRunner(const CheckOptions &options,
                                       const std::vector<VerdictOption> &verdict_options);

} // namespace orvane

#endif
