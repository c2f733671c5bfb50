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
// The slot of the calling thread: the check's own thread's unless it is a
// thread the check started (ThreadSteps); -1 for one beyond the slots.
thread_local int this_slot = 0;

constexpr char kAfter[] = "the check's own calls after ";

// Copies text into a slot's words, cut to fit.
void CopyWords(char (&words)[sizeof StepSlot::what], const char *text) {
  size_t i = 0;
  for (; text[i] != '\0' && i + 1 < sizeof words; ++i) words[i] = text[i];
  words[i] = '\0';
}

// Leaves the step on the slot, its serial odd while it is being written.
void Leave(StepSlot &slot, const char *what, bool in_call, const SampleLine *sample) {
  slot.serial.fetch_add(1, std::memory_order_acq_rel);
  CopyWords(slot.what, what);
  slot.in_call = in_call;
  slot.has_sample = sample != nullptr;
  if (sample != nullptr) slot.sample = *sample;
  slot.serial.fetch_add(1, std::memory_order_release);
}

// A slot's step as it stood, read while its thread may still write it.
struct StepCopy {
  bool in_call = false;
  bool has_sample = false;
  char what[sizeof StepSlot::what + 1] = "";
  SampleLine sample;
};

// The slot's step, or false when it has none or it was being written.
bool Read(const StepSlot &slot, StepCopy &copy) {
  const uint32_t before = slot.serial.load(std::memory_order_acquire);
  if (before == 0 || before % 2 != 0) return false;
  copy.in_call = slot.in_call;
  copy.has_sample = slot.has_sample;
  std::memcpy(copy.what, slot.what, sizeof slot.what);
  copy.what[sizeof slot.what] = '\0';
  copy.sample = slot.sample;
  // Unchanged while it was read: the validator reads a page whose writers
  // have all ended, and a crash report one whose other threads may still
  // write theirs.
  return slot.serial.load(std::memory_order_acquire) == before && copy.what[0] != '\0';
}

// The step a crash or hang came in (see StepText): preferred's, the slot of
// the thread that crashed, when it has one; else the first in a call, the
// check's own thread first; else the check's own thread's.
bool Chosen(const StepBoard &board, int preferred, StepCopy &copy) {
  if (preferred >= 0 && preferred < kStepSlots && Read(board.slots[preferred], copy)) return true;
  for (const StepSlot &slot : board.slots)
    if (Read(slot, copy) && copy.in_call) return true;
  return Read(board.slots[0], copy);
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
  for (StepSlot &slot : noted_steps.slots) slot.serial.store(0, std::memory_order_release);
  noted_check = check;
}

void NoteCrashingThread(StepBoard &board) {
  int none = -1;
  if (this_slot >= 0) board.crashed.compare_exchange_strong(none, this_slot);
}

ThreadSteps::ThreadSteps(int index) { this_slot = index >= 0 && index + 1 < kStepSlots ? index + 1 : -1; }

ThreadSteps::~ThreadSteps() {
  LeaveStep("", false);
  this_slot = -1;
}

void LeaveStep(const char *what, bool in_call, const SampleLine *sample) {
  const int slot = this_slot;
  if (slot < 0) return;
  if (step_board != nullptr) Leave(step_board->slots[slot], what, in_call, sample);
  if (noted_check != nullptr) Leave(noted_steps.slots[slot], what, in_call, sample);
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
  StepCopy step;
  if (!Chosen(noted_steps, this_slot, step)) return length;
  Append(buffer, size, length, ", during ");
  if (!step.in_call) Append(buffer, size, length, kAfter);
  Append(buffer, size, length, step.what);
  if (!step.has_sample) return length;
  Append(buffer, size, length, " the samples line '");
  length += WriteSampleLine(step.sample, buffer + length, size - length);
  Append(buffer, size, length, "'");
  return length;
}

std::string StepText(const StepBoard &board) {
  StepCopy step;
  if (!Chosen(board, board.crashed.load(std::memory_order_acquire), step)) return "";
  const std::string what = (step.in_call ? "" : kAfter) + std::string(step.what);
  if (!step.has_sample) return what;
  return what + " the samples line '" + SampleLineText(step.sample) + "'";
}

void CheckContext::Step(const char *what, const SampleLine *sample) { LeaveStep(what, true, sample); }

void CheckContext::LeaveAfter(const char *what, const SampleLine *sample) { LeaveStep(what, false, sample); }

CheckContext::Render::Render(ShaderNode &node)
    : node_(node), status_((Step("InitRender"), node.InitRender())) {
  LeaveAfter("InitRender");
}

CheckContext::Render::~Render() {
  if (!node_.rendering()) return;
  Step("FreeRender");
  node_.FreeRender();
  LeaveAfter("FreeRender");
}

CheckContext::CheckContext(const ValidateOptions &options) : options_(options) {}

CheckContext::~CheckContext() { Account(); }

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
  Step(kStartStep);
  const StartupAnswers answers = module.Startup();
  LeaveAfter(kStartStep);
  return answers;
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
    Step(kNodeEndStep);
    held.reset();
    LeaveAfter(kNodeEndStep);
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
  return "the samples line '" + SampleLineText(AsRendered(node, sample)) + "'";
}

OrvVector CheckContext::Shade(const ShaderNode &node, const SampleLine &sample) {
  if (step_board == nullptr && noted_check == nullptr) return ShadeSample(node, sample);
  return ShadeAsRun(node, AsRendered(node, sample));
}

OrvVector CheckContext::ShadeAsRun(const ShaderNode &node, const SampleLine &as_run) {
  // The line as run holds the index and invert the node renders with, which
  // Output takes from the render, not from the records.
  Step("Output of", &as_run);
  const OrvVector colour = ShadeSample(node, as_run);
  LeaveAfter("Output of", &as_run);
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
