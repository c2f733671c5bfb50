#include "validate/checks/check_context.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "samples/sample_generator.h"
#include "samples/sample_records.h"
#include "shader/fresnel_shader.h"
#include "shader/guarded_output.h"
#include "support/joined_path.h"
#include "support/numbers.h"
#include "validate/checks/stray_writes.h"

namespace orvane {

void CheckContext::Step(const char *what, const SampleLine *sample) { LeaveStep(what, true, sample); }

void CheckContext::LeaveAfter(const char *what, const SampleLine *sample) { LeaveStep(what, false, sample); }

// A node's renders alternate between the render's set-up and none, the
// first with one, as the contract hands either.
CheckContext::Render::Render(ShaderNode &node)
    : node_(node), status_(Calling("InitRender", [&] {
        return node.InitRender(node.renders_begun() % 2 == 0 ? &RenderSetup() : nullptr);
      })) {}

CheckContext::Render::~Render() {
  if (node_.rendering()) Calling("FreeRender", [this] { node_.FreeRender(); });
}

CheckContext::CheckContext(const CheckOptions &options) : options_(options) {
  // A write an earlier check of this process left is that check's.
  static_cast<void>(TakeStrayWrite());
}

CheckContext::~CheckContext() { Account(); }

int CheckContext::threads() const {
  if (options_.threads > 0) return options_.threads;
  return static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
}

Module &CheckContext::Load(bool accounted) { return LoadAt(options_.host.version, accounted); }

Module &CheckContext::LoadAt(int32_t version, bool accounted) {
  HostOptions host = options_.host;
  host.version = version;
  Step(kLoadStep);
  try {
    modules_.push_back(Loaded{Module::Load(options_.folder, host), accounted});
  } catch (const HostError &error) {
    throw ModuleUnavailable(error.what());
  }
  LeaveAfter(kLoadStep);
  return *modules_.back().module;
}

Module &CheckContext::Started() {
  if (started_ == nullptr) {
    Module &module = Load();
    Start(module);
    started_ = &module;
  }
  return *started_;
}

void CheckContext::RequireResources() {
  std::error_code error;
  if (!std::filesystem::is_directory(JoinedPath(options_.folder, "res"), error))
    throw ModuleUnavailable("no res/ beside the module");
}

void CheckContext::Start(Module &module) {
  RequireResources();
  Step(kStartStep);
  try {
    module.StartOrThrow();
  } catch (const HostError &error) {
    throw ModuleUnavailable(error.what());
  }
  LeaveAfter(kStartStep);
  if (module.shaders().empty()) throw ModuleUnavailable(WhyNoShader(module));
}

StartupAnswers CheckContext::Startup(Module &module) {
  RequireResources();
  return Calling(kStartStep, [&] { return module.Startup(); });
}

std::string WhyNoShader(const Module &module) {
  const std::vector<int32_t> empty = module.accounting().empty_strings_given();
  // A module registers no shader without a display name, and the string it
  // asked for while starting is where that name was to come from.
  if (!empty.empty())
    return "a module that registers no shader: string " + std::to_string(empty.front()) +
           ", the display name, is empty";
  return "a module that registers no shader";
}

const RegisteredShader &CheckContext::Shader() { return Started().FirstShader(); }

std::shared_ptr<ShaderNode> CheckContext::NewNode(bool with_container) {
  Module &module = Started();
  return NewNodeOf(module, Shader().id, with_container);
}

std::shared_ptr<ShaderNode> CheckContext::NewNodeOf(Module &module, int32_t id, bool with_container) {
  std::shared_ptr<ShaderNode> made =
      Calling("a new node (Alloc, Init)", [&] { return module.NewNode(id, with_container); });
  // The node's end, a call into the module (FreeRender of a render under
  // way, then the destructor), is a step of its own wherever the check lets
  // the node go.
  ShaderNode *const node = made.get();
  return std::shared_ptr<ShaderNode>(node, [held = std::move(made)](ShaderNode *) mutable {
    Calling(kNodeEndStep, [&held] { held.reset(); });
  });
}

int32_t CheckContext::IorId() { return FresnelParametersOf(Shader()).ior; }

int32_t CheckContext::InvertId() { return FresnelParametersOf(Shader()).invert; }

const std::vector<SampleLine> &CheckContext::Samples() {
  if (samples_.empty()) {
    samples_ = EdgeCaseSamples();
    const size_t count = 500u * static_cast<size_t>(strictness() * strictness());
    const std::vector<SampleLine> random = RandomSamples(options_.seed, count);
    samples_.insert(samples_.end(), random.begin(), random.end());
  }
  return samples_;
}

SampleLine CheckContext::AsRendered(const ShaderNode &node, SampleLine sample) {
  // The node's own shader, which need not be the started module's.
  const RegisteredShader &shader = node.shader();
  if (DeclaresFresnelParameters(shader)) {
    const FresnelParameters parameters = FresnelParametersOf(shader);
    sample.ior = node.GetReal(parameters.ior, sample.ior);
    sample.invert = node.GetInteger(parameters.invert, sample.invert);
  }
  return sample;
}

std::string CheckContext::SamplesLine(const ShaderNode &node, const SampleLine &sample) {
  return SamplesLine(AsRendered(node, sample));
}

std::string CheckContext::SamplesLine(const SampleLine &as_run) {
  return "the samples line '" + SampleLineText(as_run) + "'";
}

OrvVector CheckContext::Shade(const ShaderNode &node, const SampleLine &sample) {
  return ShadeAsRun(node, AsRendered(node, sample));
}

OrvVector CheckContext::ShadeAsRun(const ShaderNode &node, const SampleLine &as_run) {
  // The line as run holds the index and invert the node renders with, which
  // Output takes from the render, not from the records.
  Step("Output of", &as_run);
  const GuardedColour seen = GuardedShade(node, as_run);
  LeaveAfter("Output of", &as_run);
  if (seen.stray) KeepStrayWrite(*seen.stray, as_run);
  return seen.colour;
}

void CheckContext::Abandon(std::shared_ptr<ShaderNode> node) {
  abandoned_ = true;
  // Never released: its end would call into the module.
  static_cast<void>(new std::shared_ptr<ShaderNode>(std::move(node)));
}

std::optional<std::string> CheckContext::Account(bool with_left_overs) {
  if (abandoned_) {
    // A call into a module is under way for good: none is ended, or
    // unloaded under it.
    for (Loaded &loaded : modules_) static_cast<void>(loaded.module.release());
    modules_.clear();
    started_ = nullptr;
    return std::nullopt;
  }
  if (!modules_.empty()) Step("the module's end");
  std::optional<std::string> first;
  for (Loaded &loaded : modules_) {
    // The check's process ends right after the check: the module is ended
    // but neither unloaded nor freed, since threads of its own may still be
    // running its code and calling the table.
    const std::vector<std::string> left =
        options_.in_process ? loaded.module->Shutdown() : loaded.module->ShutdownAndKeep();
    const std::vector<std::string> diagnostics = loaded.module->accounting().diagnostics();
    if (first || !loaded.accounted) continue;
    if (!diagnostics.empty())
      first = diagnostics.front();
    else if (with_left_overs && !left.empty())
      first = "at unload: " + left.front();
  }
  if (!options_.in_process)
    for (Loaded &loaded : modules_) static_cast<void>(loaded.module.release());
  modules_.clear();
  started_ = nullptr;
  return first;
}

std::string Show(float x) { return FormatFloat(x); }

std::string Show(const OrvVector &colour) {
  return "(" + Show(colour.x) + ", " + Show(colour.y) + ", " + Show(colour.z) + ")";
}

} // namespace orvane
