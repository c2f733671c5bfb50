// What a check runs on: the modules it loads and holds to account, the
// samples of the run, the steps it leaves for the validator, and how a
// sample and a grey read in a fault.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "runtime/render_records.h"
#include "samples/sample_generator.h"
#include "shader/fresnel_shader.h"
#include "support/joined_path.h"
#include "support/numbers.h"
#include "validate/check.h"

namespace orvane {

namespace {

StepBoard *step_board = nullptr;
// The check under way in this process whose steps a crash report names, or
// null; and its steps.
const char *volatile noted_check = nullptr;
StepBoard noted_steps;

// Leaves the step on board, its serial odd while it is being written.
void Leave(StepBoard &board, const char *what, const SampleLine *sample) {
  board.serial.fetch_add(1, std::memory_order_acq_rel);
  std::strncpy(board.what, what, sizeof board.what - 1);
  board.has_sample = sample != nullptr;
  if (sample != nullptr) board.sample = *sample;
  board.serial.fetch_add(1, std::memory_order_release);
}

// Appends text to buffer at length, within size - 1 characters.
void Append(char *buffer, size_t size, size_t &length, const char *text) {
  while (*text != '\0' && length + 1 < size) buffer[length++] = *text++;
  buffer[length] = '\0';
}

} // namespace

void SetStepBoard(StepBoard *board) { step_board = board; }

void NoteStepsForCrash(const char *check) {
  noted_check = nullptr;
  noted_steps.serial.store(0, std::memory_order_release);
  noted_check = check;
}

size_t WriteCheckUnderWay(char *buffer, size_t size) {
  if (size == 0) return 0;
  size_t length = 0;
  buffer[0] = '\0';
  const char *check = noted_check;
  if (check == nullptr) return 0;
  Append(buffer, size, length, "at check ");
  Append(buffer, size, length, check);
  // A step being written when the crash came is left out.
  const StepBoard &board = noted_steps;
  const uint32_t serial = board.serial.load(std::memory_order_acquire);
  if (serial == 0 || serial % 2 != 0) return length;
  Append(buffer, size, length, ", during ");
  char what[sizeof board.what + 1] = "";
  std::memcpy(what, board.what, sizeof board.what);
  Append(buffer, size, length, what);
  if (!board.has_sample) return length;
  Append(buffer, size, length, " the samples line '");
  length += WriteSampleLine(board.sample, buffer + length, size - length);
  Append(buffer, size, length, "'");
  return length;
}

std::string StepText(const StepBoard &board) {
  const uint32_t serial = board.serial.load(std::memory_order_acquire);
  if (serial == 0 || serial % 2 != 0) return "";
  const std::string what(board.what, strnlen(board.what, sizeof board.what));
  if (!board.has_sample) return what;
  return what + " the samples line '" + SampleLineText(board.sample) + "'";
}

void CheckContext::Step(const char *what, const SampleLine *sample) {
  if (step_board != nullptr) Leave(*step_board, what, sample);
  if (noted_check != nullptr) Leave(noted_steps, what, sample);
}

CheckContext::CheckContext(const ValidateOptions &options) : options_(options) {}

CheckContext::~CheckContext() { Account(); }

Module &CheckContext::Load(int32_t version, bool accounted) {
  HostOptions host = options_.host;
  host.version = version;
  Step(kLoadStep);
  try {
    modules_.push_back(Loaded{Module::Load(options_.folder, host), accounted});
  } catch (const HostError &error) {
    throw ModuleUnavailable(error.what());
  }
  Step("the check's own calls after the module's load");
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
  Step("the check's own calls after the module's start");
  if (module.shaders().empty()) throw ModuleUnavailable(WhyNoShader(module));
}

StartupAnswers CheckContext::Startup(Module &module) {
  RequireResources();
  Step(kStartStep);
  const StartupAnswers answers = module.Startup();
  Step("the check's own calls after the module's start");
  return answers;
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
  Module &module = Started();
  const int32_t id = Shader().id;
  Step("a new node (Alloc, Init)");
  std::shared_ptr<ShaderNode> node = module.NewNode(id, with_container);
  Step("the check's own calls after a new node");
  return node;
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
  if (!parameters_) {
    const RegisteredShader &shader = Shader();
    parameters_ = DeclaresFresnelParameters(shader)
                      ? std::optional<FresnelParameters>(FresnelParametersOf(shader))
                      : std::nullopt;
  }
  if (*parameters_) {
    sample.ior = node.GetReal((*parameters_)->ior, sample.ior);
    sample.invert = node.GetBool((*parameters_)->invert, sample.invert);
  }
  return sample;
}

std::string CheckContext::SamplesLine(const ShaderNode &node, const SampleLine &sample) {
  return "the samples line '" + SampleLineText(AsRendered(node, sample)) + "'";
}

OrvVector CheckContext::Shade(const ShaderNode &node, const SampleLine &sample) {
  if (step_board == nullptr && noted_check == nullptr) return ShadeSample(node, sample);
  const SampleLine as_run = AsRendered(node, sample);
  Step("Output of", &as_run);
  const OrvVector colour = ShadeSample(node, sample);
  Step("the check's own calls after Output of", &as_run);
  return colour;
}

std::optional<std::string> CheckContext::Account(bool with_left_overs) {
  if (!modules_.empty()) Step("the module's end");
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
  parameters_.reset();
  return first;
}

std::string Show(float x) { return FormatFloat(x); }

std::string Show(const OrvVector &colour) {
  return "(" + Show(colour.x) + ", " + Show(colour.y) + ", " + Show(colour.z) + ")";
}

} // namespace orvane
