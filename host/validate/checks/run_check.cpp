#include "validate/checks/run_check.h"

#include <new>

#include "shader/fresnel_shader.h"
#include "support/thread_group.h"
#include "validate/checks/check_context.h"
#include "validate/checks/failing_sample_keeper.h"
#include "validate/checks/stray_writes.h"

namespace orvane {

namespace {

// Why a check cannot run on this module, or nothing when it can.
std::optional<std::string> Unmet(Needs needs, CheckContext &context) {
  if (needs == Needs::Nothing) return std::nullopt;
  if (context.Started().shaders().empty()) return "a registered shader; the module registered none";
  if (needs == Needs::FresnelParameters && !DeclaresFresnelParameters(context.Shader()))
    return std::string("a description that declares ") + kFresnelParametersDeclared;
  return std::nullopt;
}

const char kOutOfMemory[] = "out of memory";

// The check's verdict, then the host's records of what it loaded.
CheckResult Judge(const Check &check, CheckContext &context) {
  Verdict fault;
  try {
    if (const std::optional<std::string> unmet = Unmet(check.needs, context)) {
      context.Account(check.judges_release);
      return CheckResult{CheckStatus::Skipped, "needs " + *unmet};
    }
    fault = check.run(context);
  } catch (const CheckNeeds &error) {
    context.Account(check.judges_release);
    return CheckResult{CheckStatus::Skipped, std::string("needs ") + error.what()};
  } catch (const HostCannotRun &error) {
    context.Account();
    return HostFailure(error.what());
  } catch (const ModuleUnavailable &error) {
    context.Account(check.judges_release);
    return CheckResult{CheckStatus::Failed,
                       std::string("expected a module that loads and starts, saw ") + error.what(), true};
  } catch (const ThreadStartError &error) {
    context.Account();
    return HostFailure(error.what());
  } catch (const CallOrderError &error) {
    context.Account();
    return HostFailure(error.what());
  } catch (const std::bad_alloc &) {
    context.Account();
    return HostFailure(kOutOfMemory);
  } catch (const std::exception &error) {
    fault = Fault{"the check to run", error.what()};
  }
  // What Output wrote besides its colour, and whatever the host recorded
  // while the check ran, is a fault of the module.
  const Verdict stray = TakeStrayWrite();
  const std::optional<std::string> recorded = context.Account(check.judges_release);
  if (!fault) fault = stray;
  if (fault) {
    CheckResult failed = FaultResult(*fault);
    failed.failing = TakeFailingSamples();
    return failed;
  }
  if (recorded) return CheckResult{CheckStatus::Failed, "the host recorded: " + *recorded};
  return CheckResult{CheckStatus::Passed, ""};
}

} // namespace

CheckResult FaultResult(const Fault &fault) {
  return CheckResult{CheckStatus::Failed, "expected " + fault.expected + ", saw " + fault.seen};
}

CheckResult RunCheck(const Check &check, const CheckOptions &options) {
  // The one place where what a check throws becomes its result: the body's
  // faults above, and anything the set-up or the accounting throws here.
  try {
    CheckContext context(options);
    return Judge(check, context);
  } catch (const std::bad_alloc &) {
    return HostFailure(kOutOfMemory);
  } catch (const CallOrderError &error) {
    return HostFailure(error.what());
  } catch (const std::exception &error) {
    return CheckResult{CheckStatus::Failed, std::string("expected the check to run, saw ") + error.what()};
  }
}

} // namespace orvane
