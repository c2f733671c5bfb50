// What a check runs on: the modules it loads and holds to account, the
// samples of the run, and how a sample and a grey read in a fault.
#include <cmath>
#include <filesystem>

#include "runtime/render_records.h"
#include "samples/sample_generator.h"
#include "shader/fresnel_shader.h"
#include "support/numbers.h"
#include "validate/check.h"

namespace orvane {

CheckContext::CheckContext(const ValidateOptions &options) : options_(options) {}

CheckContext::~CheckContext() { Account(); }

Module &CheckContext::Load(int32_t version, bool accounted) {
  HostOptions host = options_.host;
  host.version = version;
  try {
    modules_.push_back(Loaded{Module::Load(options_.folder, host), accounted});
  } catch (const HostError &error) {
    throw ModuleUnavailable(error.what());
  }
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
  if (!std::filesystem::is_directory(options_.folder + "/res", error))
    throw ModuleUnavailable("no res/ beside the module");
}

void CheckContext::Start(Module &module) {
  RequireResources();
  try {
    module.StartOrThrow();
  } catch (const HostError &error) {
    throw ModuleUnavailable(error.what());
  }
  if (module.shaders().empty()) throw ModuleUnavailable(WhyNoShader(module));
}

std::string WhyNoShader(const Module &module) {
  const std::vector<int32_t> empty = module.empty_strings_given();
  // A module registers no shader without a display name, and the string it
  // asked for while starting is where that name was to come from.
  if (!empty.empty())
    return "a module that registers no shader: string " + std::to_string(empty.front()) +
           ", the display name, is empty";
  return "a module that registers no shader";
}

const RegisteredShader &CheckContext::Shader() { return Started().FirstShader(); }

std::shared_ptr<ShaderNode> CheckContext::NewNode(bool with_container) {
  return Started().NewNode(Shader().id, with_container);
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

std::string CheckContext::SamplesLine(const ShaderNode &node, SampleLine sample) {
  if (DeclaresFresnelParameters(Shader())) {
    sample.ior = node.GetReal(IorId(), sample.ior);
    sample.invert = node.GetBool(InvertId(), sample.invert);
  }
  return "the samples line '" + SampleLineText(sample) + "'";
}

std::optional<std::string> CheckContext::Account(bool with_left_overs) {
  std::optional<std::string> first;
  for (Loaded &loaded : modules_) {
    // The check's process ends right after the check: the module is ended
    // but neither unloaded nor freed, since threads of its own may still be
    // running its code and calling the table.
    const std::vector<std::string> left =
        options_.in_process ? loaded.module->Shutdown() : loaded.module->ShutdownAndKeep();
    const std::vector<std::string> diagnostics = loaded.module->diagnostics();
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
