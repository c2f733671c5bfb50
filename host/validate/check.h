// One check of orvane-host validate: what it is called, how strict a run
// must be to run it, what it needs of the module, and the body that finds a
// fault or none. Each check runs in a process of its own (see isolation.h)
// on a module it loads itself, through a CheckContext.
#ifndef ORVANE_HOST_VALIDATE_CHECK_H
#define ORVANE_HOST_VALIDATE_CHECK_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/module.h"
#include "samples/sample_lines.h"
#include "shader/fresnel_shader.h"

namespace orvane {

struct ValidateOptions {
  std::string folder;
  HostOptions host;   // the module's name, and the version every check loads it at
  int strictness = 5; // which checks run and how hard (the command line gives its range)
  uint64_t seed = 1;
  int threads = 0; // 0: all cores
  double timeout = 30.0;
  // Every check in this process, one after the other, for a debugger: a
  // crash or a hang of the module is then the run's, and no timeout holds.
  bool in_process = false;
  // The words of the command line that give these options, for a check
  // started as a process of its own ("--strictness=7", ...).
  std::vector<std::string> child_arguments;
};

// What a check found wrong: what was expected, and what was seen.
struct Fault {
  std::string expected;
  std::string seen;
};
using Verdict = std::optional<Fault>;
inline Verdict Expected(const std::string &expected, const std::string &seen) {
  return Fault{expected, seen};
}

// What a check's run came to.
enum class CheckStatus { Passed, Failed, Crashed, TimedOut, Skipped, HostError, Interrupted };

// How a run's JUnit report holds a check of a status.
enum class JunitElement { None, Failure, Error, Skipped };

// Everything a status is, in one row: the summary, the exit status, the
// check's line, its frame from the check's process and both reports read it
// here.
struct StatusRow {
  CheckStatus status;
  const char *words;       // in a sentence, as the summary line says it: "host error"
  const char *report_name; // in JSON and as JUnit's type: "timed-out"
  const char *prefix;      // what the check's line starts with: "FAIL"
  const char *colour;      // the prefix's colour on a terminal (an SGR escape)
  char letter;             // in the frame the check's process answers with
  bool fails_run;          // a run with one such check does not pass (exit 1)
  JunitElement junit;
};

// The rows, in the order of CheckStatus:
// - passed: the check found no fault;
// - failed: the check found a fault of the module, which the line names;
// - crashed: the check's process died of a signal or an exception, or the
//   module ended it, or it ended without an answer;
// - timed out: the check gave no answer within --timeout seconds;
// - skipped: the check cannot run on this module (what it needs is not
//   there, or an earlier check found the module unavailable);
// - host error: the host itself could not run the check (no pipe, process,
//   memory or thread for it): no verdict on the module, but no pass;
// - interrupted: the run was stopped while the check ran.
// On a terminal passes are green, faults red, what did not run yellow and
// the host's own trouble magenta.
inline constexpr StatusRow kStatusRows[] = {
    {CheckStatus::Passed, "passed", "passed", "PASS", "\033[32m", 'P', false, JunitElement::None},
    {CheckStatus::Failed, "failed", "failed", "FAIL", "\033[1;31m", 'F', true, JunitElement::Failure},
    {CheckStatus::Crashed, "crashed", "crashed", "FAIL", "\033[1;31m", 'C', true, JunitElement::Failure},
    {CheckStatus::TimedOut, "timed out", "timed-out", "FAIL", "\033[1;31m", 'T', true, JunitElement::Failure},
    {CheckStatus::Skipped, "skipped", "skipped", "SKIP", "\033[33m", 'S', false, JunitElement::Skipped},
    {CheckStatus::HostError, "host error", "host-error", "ERROR", "\033[35m", 'H', true, JunitElement::Error},
    {CheckStatus::Interrupted, "interrupted", "interrupted", "STOP", "\033[33m", 'I', true,
     JunitElement::Failure},
};

constexpr bool StatusRowsInOrder() {
  for (size_t i = 0; i < sizeof kStatusRows / sizeof kStatusRows[0]; ++i)
    if (static_cast<size_t>(kStatusRows[i].status) != i) return false;
  return static_cast<size_t>(CheckStatus::Interrupted) + 1 == sizeof kStatusRows / sizeof kStatusRows[0];
}
static_assert(StatusRowsInOrder(), "one row per status, in the order of CheckStatus");

inline const StatusRow &RowOf(CheckStatus status) { return kStatusRows[static_cast<int>(status)]; }
// "passed", "failed", "crashed", "timed-out", "skipped", "host-error", "interrupted"
inline const char *StatusName(CheckStatus status) { return RowOf(status).report_name; }

// The message of a host error starts with this, and names what failed.
inline constexpr char kHostCannotRun[] = "the host cannot run the check: ";

struct CheckResult {
  CheckStatus status = CheckStatus::Passed;
  std::string message;             // empty when it passed
  bool module_unavailable = false; // the module could not be loaded, started or register its shader
};

// The host's own failure to run a check: HostError, "the host cannot run
// the check: " and what (what failed, and why).
CheckResult HostFailure(const std::string &what);

// The module cannot be loaded, started, or register its shader: what fails
// the first check that meets it, and skips every later check that meets it
// too, pointing to the first.
class ModuleUnavailable : public HostError {
public:
  using HostError::HostError;
};

// What a check needs before it can say anything; without it, it is skipped.
enum class Needs {
  Nothing,           // it loads the module itself
  Shader,            // a started module with a registered shader
  FresnelParameters, // and a description that declares FRESNEL_IOR and FRESNEL_INVERT
};

// Where a check's process leaves the step each of its threads is at, for
// the validator to read when the process dies or hangs before it answers:
// memory the validator shares with the check's process, plain data the
// check writes and the validator reads once the process has ended.
// Every call into the module leaves its step before it is made, on the slot
// of the thread that makes it: the check's own thread the first, the threads
// it starts (ThreadSteps) the others.
struct alignas(64) StepSlot {
  std::atomic<uint32_t> serial{0}; // odd while a step is being written; 0: no step yet
  bool in_call = false;            // the step is a call into the module under way
  bool has_sample = false;         // a sample follows the words
  char what[150] = "";             // the step in words: "Output of"
  SampleLine sample;               // as run: with the index and invert the node held
};
// The check's own thread, and one slot for each thread it starts, up to as
// many threads as a check may start; a thread beyond them leaves no step.
inline constexpr int kStepSlots = 1 + 1024;
struct StepBoard {
  StepSlot slots[kStepSlots];
  // The slot of the thread that crashed, where the crash was seen on it
  // (NoteCrashingThread); -1 when it was not.
  std::atomic<int> crashed{-1};
};
// The steps in which the module is loaded and started: a check's process
// that crashes, hangs or ends in one of them shows the module unavailable.
inline constexpr const char *kLoadStep = "the module's load";
inline constexpr const char *kStartStep = "the module's start (system init, message 1, start)";
// A node's end: FreeRender of a render under way, then the destructor.
inline constexpr const char *kNodeEndStep = "the node's destructor";
// Whether a step, as StepText gives it, is the module's load or start.
inline bool IsStartupStep(const std::string &step) { return step == kLoadStep || step == kStartStep; }

// From now on the checks of this process leave their steps on board (null:
// nowhere).
void SetStepBoard(StepBoard *board);
// The step a crash or a hang came in, as a line says it ("Output of the
// samples line '1.6 0 none'"): the crashed thread's, where it is known; else
// the first thread's in a call into the module, the check's own thread
// first; else the check's own thread's. "" when there is none, or it was
// being written.
std::string StepText(const StepBoard &board);
// Notes on board that the calling thread is the one that crashed. It
// allocates nothing and takes no lock, for a signal handler or an
// exception filter to call on the thread that crashed.
void NoteCrashingThread(StepBoard &board);
// From now on the checks this process runs keep their steps for a crash
// report of this process too: check is the id of the check about to run
// here, null when none is.
void NoteStepsForCrash(const char *check);
// The check under way here and its step as a crash report names them ("at
// check finite-output, during Output of the samples line '1.6 0 none'"),
// into buffer as WriteSampleLine writes; "" when no check is under way.
// Called on the thread that crashed, it names that thread's step. It
// allocates nothing and takes no lock, for a signal handler to call.
size_t WriteCheckUnderWay(char *buffer, size_t size);

// The steps of one thread a check starts, on slot 1 + index, for as long as
// it lives; the slot is empty again when it goes.
class ThreadSteps {
public:
  explicit ThreadSteps(int index);
  ~ThreadSteps();
  ThreadSteps(const ThreadSteps &) = delete;
  ThreadSteps &operator=(const ThreadSteps &) = delete;
};
// Leaves the calling thread's step: a call into the module about to be made
// (in_call), or the check's own calls after one. What the checks and their
// context call.
void LeaveStep(const char *what, bool in_call, const SampleLine *sample = nullptr);

class CheckContext;

struct CheckSpec {
  const char *id;    // short, kebab-case: what --only and --skip take
  const char *title; // the sentence the PASS and FAIL lines show
  int level;         // the lowest strictness that runs it
  Needs needs;
  Verdict (*run)(CheckContext &context);
  // Whether what the module leaves at unload is this check's to judge; the
  // other checks say nothing of it, so that one leak is one failure.
  bool judges_release = false;
};

// Every check, generic ones of the contract and the lifecycle first, then the
// ones that know the Fresnel shader.
const std::vector<CheckSpec> &AllChecks();
const std::vector<CheckSpec> &LifecycleChecks();
const std::vector<CheckSpec> &FresnelChecks();

// What a check runs on: the modules it loads, which the context shuts down
// and holds to account when the check ends, and the samples of the run.
class CheckContext {
public:
  explicit CheckContext(const ValidateOptions &options);
  ~CheckContext();

  const ValidateOptions &options() const { return options_; }
  int strictness() const { return options_.strictness; }

  // A fresh load of the module, at the run's host version. Unless accounted
  // is false, what the host records while serving it is a fault of the
  // check (see Account); a check that drives the host into refusals on
  // purpose looks at the records itself.
  Module &Load(bool accounted = true);
  // The same at another host version, for a check of the version itself.
  Module &LoadAt(int32_t version, bool accounted = true);
  // The module loaded and started as a host starts it, shared by the calls of
  // one check, with a shader registered; ModuleUnavailable naming what
  // stood in the way (see Start).
  Module &Started();
  // Starts module as a host does; ModuleUnavailable when it cannot register
  // its shader, naming why: no res/ beside it, a resource that does not
  // load, the string it asked its name from empty, or the step that failed.
  void Start(Module &module);
  // The answers of module's start as a host starts it, each as it came,
  // for a check that judges them itself.
  StartupAnswers Startup(Module &module);
  // ModuleUnavailable when the plug-in folder has no res/ for the module to
  // load its resource from.
  void RequireResources();
  // The first registered shader of the started module; HostError when none.
  const RegisteredShader &Shader();
  // A new node of that shader; its end (FreeRender of a render under way,
  // then the destructor) is a step of its own.
  std::shared_ptr<ShaderNode> NewNode(bool with_container = true);
  // A new node of shader id of module, as NewNode makes it.
  std::shared_ptr<ShaderNode> NewNodeOf(Module &module, int32_t id, bool with_container = true);
  // The ids of the Fresnel shader's two parameters, from its description.
  int32_t IorId();
  int32_t InvertId();

  // The edge cases, then random samples as many as the strictness asks for.
  const std::vector<SampleLine> &Samples();
  // A sample as node renders it, quoted as the line of orvane-host samples
  // that gives the same answer: with the index and the invert switch the
  // node holds, where the shader declares them.
  std::string SamplesLine(const ShaderNode &node, const SampleLine &sample);
  // sample with the index and the invert switch the node holds, where the
  // shader declares them.
  SampleLine AsRendered(const ShaderNode &node, SampleLine sample);
  // The node's colour for sample, as ShadeSample gives it, leaving the
  // step (the samples line as run) on the step board.
  OrvVector Shade(const ShaderNode &node, const SampleLine &sample);
  // The same for a sample already as rendered (AsRendered), on any thread.
  static OrvVector ShadeAsRun(const ShaderNode &node, const SampleLine &as_run);
  // A call into the module (what it is, in words) made by call, leaving its
  // step before and, once it returns, after ("the check's own calls after
  // " what).
  template <typename Call> auto Calling(const char *what, Call call) -> decltype(call()) {
    Step(what);
    struct After {
      const char *what;
      ~After() { LeaveAfter(what); }
    } after{what};
    return call();
  }
  // One render of node: InitRender when it is made, FreeRender when it
  // goes, however the check leaves (unless the render was ended already),
  // each leaving its step.
  class Render {
  public:
    explicit Render(ShaderNode &node);
    ~Render();
    int32_t status() const { return status_; }
    Render(const Render &) = delete;
    Render &operator=(const Render &) = delete;

  private:
    ShaderNode &node_;
    int32_t status_;
  };

  // Shuts every module down; the first of its diagnostics or left-overs, or
  // nothing.
  std::optional<std::string> Account(bool with_left_overs = true);

  CheckContext(const CheckContext &) = delete;
  CheckContext &operator=(const CheckContext &) = delete;

private:
  // Leaves the step of a call about to be made on the step board, if there
  // is one; and the step after one.
  static void Step(const char *what, const SampleLine *sample = nullptr);
  static void LeaveAfter(const char *what, const SampleLine *sample = nullptr);

  const ValidateOptions &options_;
  struct Loaded {
    std::unique_ptr<Module> module;
    bool accounted;
  };
  std::vector<Loaded> modules_;
  Module *started_ = nullptr;
  std::vector<SampleLine> samples_;
};

// Why module, started, registered no shader: the string it asked its
// display name from was empty, when it was.
std::string WhyNoShader(const Module &module);

// How a value reads in a fault.
std::string Show(float x);
std::string Show(const OrvVector &colour);

// Runs one check where it stands: whether what it needs is there, its body,
// and the host's records of everything it loaded. What isolation runs in the
// child; it throws nothing.
CheckResult RunCheck(const CheckSpec &check, const ValidateOptions &options);

} // namespace orvane

#endif
