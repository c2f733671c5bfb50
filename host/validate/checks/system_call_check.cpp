#include "validate/checks/system_call_check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "shader/fresnel_shader.h"
#include "support/filtered_thread.h"
#include "validate/checks/check_context.h"
#include "validate/checks/one_render.h"
#include "validate/checks/run_check.h"
#include "validate/journal/step_journal.h"

namespace orvane {

namespace {

// What the check needs, as a skipped line says it.
constexpr char kFilterNeeded[] = "a system call filter on the thread that runs Output: ";

// How many nodes render at once, each a sample of the block with that
// sample's own index and invert switch: the filtered thread is handed one
// block at a time, and the renders begin on the check's thread between.
constexpr size_t kNodesAtOnce = 16;

// A block of the samples as the nodes render them, and room for their
// colours, made before the filtered thread shades them: sample i on node
// (i - first) % nodes.
struct FilteredBlock {
  const std::vector<std::shared_ptr<ShaderNode>> *nodes;
  const std::vector<SampleLine> *as_run;
  std::vector<OrvVector> *colours;
  size_t first, end;
};

// On the filtered thread: each sample of the block through Output, leaving
// its steps on a slot of the thread's own, where a trapped call is named.
void ShadeFiltered(void *argument) {
  const FilteredBlock &block = *static_cast<const FilteredBlock *>(argument);
  const ThreadSteps steps(0);
  for (size_t i = block.first; i < block.end; ++i) {
    const ShaderNode &node = *(*block.nodes)[(i - block.first) % block.nodes->size()];
    (*block.colours)[i] = CheckContext::ShadeAsRun(node, (*block.as_run)[i]);
  }
}

} // namespace

Verdict NoSystemCall(CheckContext &context) {
  if (context.options().in_process)
    throw CheckNeeds(std::string(kFilterNeeded) + "--in-process runs the checks without one");
  if (const std::optional<std::string> why = WhyNoSystemCallFilter()) throw CheckNeeds(kFilterNeeded + *why);
  const std::vector<SampleLine> &samples = context.Samples();
  // Where the shader declares its index and invert switch, each sample
  // renders with its own, so that a call made in some renders alone (with
  // invert on, for an index beyond its limits) is trapped too; otherwise one
  // node renders every sample at its defaults.
  std::optional<FresnelParameters> parameters;
  if (DeclaresFresnelParameters(context.Shader())) parameters = FresnelParametersOf(context.Shader());
  const size_t block = parameters ? kNodesAtOnce : samples.size();
  // A node for each sample of a block, or the one that renders them all.
  const size_t node_count = parameters ? std::min(block, samples.size()) : 1;
  std::vector<std::shared_ptr<ShaderNode>> nodes;
  for (size_t n = 0; n < node_count; ++n) nodes.push_back(context.NewNode());
  std::vector<std::unique_ptr<OneRender>> own(nodes.size());
  std::unique_ptr<CheckContext::Render> at_defaults;
  if (!parameters && !nodes.empty()) at_defaults = std::make_unique<CheckContext::Render>(*nodes.front());
  std::vector<SampleLine> as_run(samples.size());
  std::vector<OrvVector> colours(samples.size());
  std::optional<TrappedCall> call;
  for (size_t first = 0; first < samples.size() && !call; first += block) {
    const size_t end = std::min(samples.size(), first + block);
    for (size_t i = first; i < end; ++i) {
      ShaderNode &node = *nodes[(i - first) % nodes.size()];
      if (parameters) {
        own[i - first].reset();
        own[i - first] =
            std::make_unique<OneRender>(context, node, *parameters, samples[i].ior, samples[i].invert);
      }
      as_run[i] = context.AsRendered(node, samples[i]);
    }
    FilteredBlock filtered{&nodes, &as_run, &colours, first, end};
    try {
      call = RunFiltered(ShadeFiltered, &filtered);
    } catch (const NoSystemCallFilter &error) {
      throw CheckNeeds(kFilterNeeded + std::string(error.what()));
    }
  }
  if (!call) return std::nullopt;
  // The filtered thread stays in the call, holding what it held: the
  // process ends here, before anything of it is freed or allocated.
  EndAtTrappedCall(*call);
  // A process that must go on (none that runs this check) keeps the renders,
  // the nodes and the module for good: a call into them is under way.
  for (std::unique_ptr<OneRender> &render : own) static_cast<void>(render.release());
  static_cast<void>(at_defaults.release());
  for (std::shared_ptr<ShaderNode> &node : nodes) context.Abandon(std::move(node));
  throw HostCannotRun("a system call was trapped on the thread that runs Output, in a process that cannot "
                      "end at it");
}

CheckResult TrappedCallResult(const TrappedCall &call, const std::string &step,
                              const std::optional<SampleLine> &sample) {
  const std::string name = SystemCallName(call), where = step.empty() ? "" : " during " + step;
  if (!call.in_crash_handler && !call.in_guest)
    return HostFailure("the host's own code made the system call " + name +
                       " on the thread that runs Output, outside Output" + where);
  const std::string expected = call.in_crash_handler ? "Output to return" : "no system call from Output";
  const std::string seen =
      call.in_crash_handler ? "it crash, its crash's handler stopped by the filter at the system call " + name
                            : "the system call " + name;
  CheckResult result = FaultResult({expected, seen + where});
  // The sample the step was at is the check's failing sample, said as the
  // result says it but for the step, which the sample's line gives.
  if (sample) result.failing.kept.push_back({SampleLineText(*sample), FaultResult({expected, seen}).message});
  return result;
}

} // namespace orvane
