#include "validate/checks/system_call_check.h"

#include <memory>
#include <vector>

#include "support/filtered_thread.h"
#include "validate/checks/check_context.h"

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

// On the filtered thread: each sample through Output, marked with its
// index, leaving its steps on a slot of the thread's own.
void ShadeFiltered(void *argument) {
  const FilteredRender &render = *static_cast<const FilteredRender *>(argument);
  const ThreadSteps steps(0);
  for (size_t i = 0; i < render.as_run->size(); ++i) {
    MarkFilteredStep(i);
    (*render.colours)[i] = CheckContext::ShadeAsRun(*render.node, (*render.as_run)[i]);
  }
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
  // The filtered thread stays in the call: the render is never ended, nor
  // the node, nor the module.
  static_cast<void>(render.release());
  context.Abandon(node);
  const std::string where = call->mark < samples.size()
                                ? " during Output of " + context.SamplesLine(*node, samples[call->mark])
                                : "";
  if (call->in_crash_handler)
    return Expected("Output to return",
                    "it crash" + where + ", its crash's handler stopped by the filter at the system call " +
                        call->name);
  if (!call->in_guest)
    throw HostCannotRun("the host's own code made the system call " + call->name +
                        " on the thread that runs Output, outside Output" + where);
  return Expected("no system call from Output", "the system call " + call->name + where);
}

} // namespace orvane
