#include "validate/checks/system_call_check.h"

#include <memory>
#include <vector>

#include "validate/checks/check_context.h"
#include "validate/checks/run_check.h"
#include "validate/journal/step_journal.h"

namespace orvane {

namespace {

// What the check needs, as a skipped line says it.
constexpr char kFilterNeeded[] = "a system call filter on the thread that runs Output: ";

// A render's samples as it runs them, and room for their colours, made
// before the filtered thread shades them.
struct FilteredRender {
  const ShaderNode *node;
  const std::vector<SampleLine> *as_run;
  std::vector<OrvVector> *colours;
};

// On the filtered thread: each sample through Output, leaving its steps on
// a slot of the thread's own, where a trapped call is named.
void ShadeFiltered(void *argument) {
  const FilteredRender &render = *static_cast<const FilteredRender *>(argument);
  const ThreadSteps steps(0);
  for (size_t i = 0; i < render.as_run->size(); ++i)
    (*render.colours)[i] = CheckContext::ShadeAsRun(*render.node, (*render.as_run)[i]);
}

} // namespace

Verdict NoSystemCall(CheckContext &context) {
  if (context.options().in_process)
    throw CheckNeeds(std::string(kFilterNeeded) + "--in-process runs the checks without one");
  if (const std::optional<std::string> why = WhyNoSystemCallFilter()) throw CheckNeeds(kFilterNeeded + *why);
  const std::shared_ptr<ShaderNode> node = context.NewNode();
  auto render = std::make_unique<CheckContext::Render>(*node);
  const std::vector<SampleLine> &samples = context.Samples();
  std::vector<SampleLine> as_run;
  as_run.reserve(samples.size());
  for (const SampleLine &sample : samples) as_run.push_back(context.AsRendered(*node, sample));
  std::vector<OrvVector> colours(samples.size());
  FilteredRender filtered{node.get(), &as_run, &colours};
  std::optional<TrappedCall> call;
  try {
    call = RunFiltered(ShadeFiltered, &filtered);
  } catch (const NoSystemCallFilter &error) {
    throw CheckNeeds(kFilterNeeded + std::string(error.what()));
  }
  if (!call) return std::nullopt;
  // The filtered thread stays in the call, holding what it held: the
  // process ends here, before anything of it is freed or allocated.
  EndAtTrappedCall(*call);
  // A process that must go on (none that runs this check) keeps the render,
  // the node and the module for good: a call into them is under way.
  static_cast<void>(render.release());
  context.Abandon(node);
  throw HostCannotRun("a system call was trapped on the thread that runs Output, in a process that cannot "
                      "end at it");
}

CheckResult TrappedCallResult(const TrappedCall &call, const std::string &step) {
  const std::string name = SystemCallName(call), where = step.empty() ? "" : " during " + step;
  if (call.in_crash_handler)
    return FaultResult(
        {"Output to return",
         "it crash" + where + ", its crash's handler stopped by the filter at the system call " + name});
  if (!call.in_guest)
    return HostFailure("the host's own code made the system call " + name +
                       " on the thread that runs Output, outside Output" + where);
  return FaultResult({"no system call from Output", "the system call " + name + where});
}

} // namespace orvane
