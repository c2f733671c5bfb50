// How a check runs: every way goes through one CheckRunner, which ends in
// RunCheck wherever the check runs and answers the check's result with what
// its process printed. Three runners, each owning what it opens for a check:
// - in this process (--in-process): a crash of the module is the run's, its
//   crash report naming the check and its step (WriteCheckUnderWay);
// - apart, in a process of its own (isolation.h): forked on Linux, with
//   pipes and a shared page; on Windows this program started again, with a
//   pipe, a job object and the words of the options that shape verdicts.
#ifndef ORVANE_HOST_VALIDATE_CHECK_RUNNER_H
#define ORVANE_HOST_VALIDATE_CHECK_RUNNER_H

#include <memory>
#include <string>
#include <vector>

#include "validate/check.h"
#include "validate/check_status.h"
#include "validate/validate_options.h"

namespace orvane {

// A check's result, and what its process printed meanwhile, as the lines
// after the check's own show it: a few lines, escaped and cut, each behind
// "    | ", and, when there was more, how much was printed in all.
struct CheckRun {
  CheckResult result;
  std::string output;
};

class CheckRunner {
public:
  virtual ~CheckRunner() = default;
  // Runs check with options; it throws nothing, the host's own failures
  // being HostError results.
  virtual CheckRun Run(const Check &check, const ValidateOptions &options) = 0;
};

// Every check in this process, one after the other.
std::unique_ptr<CheckRunner> NewInProcessRunner();
// Each check in a process of its own, as isolation.h says; a Windows check's
// process is started with option_words after its own ("--seed=1", …).
std::unique_ptr<CheckRunner> NewApartRunner(std::vector<std::string> option_words);

// Runs one check where it stands: whether what it needs is there, its body,
// and the host's records of everything it loaded. What every runner ends
// in; it throws nothing.
CheckResult RunCheck(const Check &check, const ValidateOptions &options);

} // namespace orvane

#endif
