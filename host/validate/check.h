// One check of orvane-host validate: what it is called, how strict a run
// must be to run it, what it needs of the module, and the body that finds a
// fault or none. Each check runs in a process of its own (see isolation.h)
// on a module it loads itself, through a CheckContext.
#ifndef ORVANE_HOST_VALIDATE_CHECK_H
#define ORVANE_HOST_VALIDATE_CHECK_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/module.h"
#include "samples/sample_lines.h"

namespace orvane {

struct ValidateOptions {
  std::string folder;
  HostOptions host;   // the version is set by each check itself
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

// What a check's run came to, as the report names it.
// HostError is the host's own failure to run the check (it could not start
// the threads the check needs), not a fault of the module.
// Interrupted: the run was stopped while the check ran.
enum class CheckStatus { Passed, Failed, Crashed, TimedOut, Skipped, HostError, Interrupted };
// "passed", "failed", "crashed", "timed-out", "skipped", "host-error", "interrupted"
const char *StatusName(CheckStatus status);

struct CheckResult {
  CheckStatus status = CheckStatus::Passed;
  std::string message;             // empty when it passed
  bool module_unavailable = false; // the module could not be loaded, started or register its shader
};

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

  // A fresh load of the module, with the host version given. Unless
  // accounted is false, what the host records while serving it is a fault of
  // the check (see Account); a check that drives the host into refusals on
  // purpose looks at the records itself.
  Module &Load(int32_t version = ORV_MIN_HOST_VERSION, bool accounted = true);
  // The module loaded and started as a host starts it, shared by the calls of
  // one check, with a shader registered; ModuleUnavailable naming what
  // stood in the way (see Start).
  Module &Started();
  // Starts module as a host does; ModuleUnavailable when it cannot register
  // its shader, naming why: no res/ beside it, a resource that does not
  // load, the string it asked its name from empty, or the step that failed.
  void Start(Module &module);
  // ModuleUnavailable when the plug-in folder has no res/ for the module to
  // load its resource from.
  void RequireResources();
  // The first registered shader of the started module; HostError when none.
  const RegisteredShader &Shader();
  // A new node of that shader.
  std::shared_ptr<ShaderNode> NewNode(bool with_container = true);
  // The ids of the Fresnel shader's two parameters, from its description.
  int32_t IorId();
  int32_t InvertId();

  // The edge cases, then random samples as many as the strictness asks for.
  const std::vector<SampleLine> &Samples();
  // A sample as node renders it, quoted as the line of orvane-host samples
  // that gives the same answer: with the index and the invert switch the
  // node holds, where the shader declares them.
  std::string SamplesLine(const ShaderNode &node, SampleLine sample);

  // Shuts every module down; the first of its diagnostics or left-overs, or
  // nothing.
  std::optional<std::string> Account(bool with_left_overs = true);

  CheckContext(const CheckContext &) = delete;
  CheckContext &operator=(const CheckContext &) = delete;

private:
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
