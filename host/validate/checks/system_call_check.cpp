#include "validate/checks/system_call_check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "shader/fresnel_shader.h"
#include "support/filtered_thread.h"
#include "validate/checks/check_context.h"
#include "validate/checks/failing_sample_keeper.h"
#include "validate/checks/one_render.h"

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

// On the filtered thread: each sample of the block through Output, marked
// with its index, leaving its steps on a slot of the thread's own.
void ShadeFiltered(void *argument) {
  const FilteredBlock &block = *static_cast<const FilteredBlock *>(argument);
  const ThreadSteps steps(0);
  for (size_t i = block.first; i < block.end; ++i) {
    MarkFilteredStep(i);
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
  std::vector<std::shared_ptr<ShaderNode>> nodes;
  for (size_t n = 0; n < std::min(block, samples.size()); ++n) nodes.push_back(context.NewNode());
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
  // The filtered thread stays in the call: no render is ended, nor any node,
  // nor the module.
  for (std::unique_ptr<OneRender> &render : own) static_cast<void>(render.release());
  static_cast<void>(at_defaults.release());
  for (std::shared_ptr<ShaderNode> &node : nodes) context.Abandon(std::move(node));
  const bool marked = call->mark < samples.size();
  const std::string where = marked ? " during Output of " + CheckContext::SamplesLine(as_run[call->mark]) : "";
  if (call->in_crash_handler) {
    const std::string handler =
        ", its crash's handler stopped by the filter at the system call " + call->name;
    if (marked) KeepFailingSample(as_run[call->mark], "Output to return", "it crash" + handler);
    return Expected("Output to return", "it crash" + where + handler);
  }
  if (!call->in_guest)
    throw HostCannotRun("the host's own code made the system call " + call->name +
                        " on the thread that runs Output, outside Output" + where);
  if (marked)
    KeepFailingSample(as_run[call->mark], "no system call from Output", "the system call " + call->name);
  return Expected("no system call from Output", "the system call " + call->name + where);
}

} // namespace orvane
