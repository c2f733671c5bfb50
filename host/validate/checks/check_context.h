// What a check runs on: the modules it loads, which the context shuts down
// and holds to account when the check ends, the samples of the run, and the
// steps its calls into the module leave (journal/step_journal.h).
#ifndef ORVANE_HOST_VALIDATE_CHECKS_CHECK_CONTEXT_H
#define ORVANE_HOST_VALIDATE_CHECKS_CHECK_CONTEXT_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/module.h"
#include "samples/sample_lines.h"
#include "shader/fresnel_shader.h"
#include "validate/journal/step_journal.h"
#include "validate/model/check_options.h"

namespace orvane {

// The module cannot be loaded, started, or register its shader: what fails
// the first check that meets it, and skips every later check that meets it
// too, pointing to the first.
class ModuleUnavailable : public HostError {
public:
  using HostError::HostError;
};

class CheckContext {
public:
  explicit CheckContext(const CheckOptions &options);
  ~CheckContext();

  const CheckOptions &options() const { return options_; }
  int strictness() const { return options_.strictness; }
  // How many threads a check of concurrency starts: --threads, else one for
  // each core, at least two.
  int threads() const;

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
  // The same of a sample already as rendered (AsRendered).
  static std::string SamplesLine(const SampleLine &as_run);
  // sample with the index and the invert switch the node holds, where the
  // shader declares them.
  SampleLine AsRendered(const ShaderNode &node, SampleLine sample);
  // The node's colour for sample, as ShadeSample gives it, leaving the
  // step (the samples line as run) in the journal; what Output wrote besides
  // its colour is kept to fail the check (stray_writes.h).
  OrvVector Shade(const ShaderNode &node, const SampleLine &sample);
  // The same for a sample already as rendered (AsRendered), on any thread;
  // on a filtered thread (support/filtered_thread.h) what Output calls is
  // the module's, the guest's.
  static OrvVector ShadeAsRun(const ShaderNode &node, const SampleLine &as_run);
  // A call into the module (what it is, in words) made by call, leaving its
  // step before and, once it returns, after ("the check's own calls after
  // " what).
  template <typename Call> static auto Calling(const char *what, Call call) -> decltype(call()) {
    Step(what);
    struct After {
      const char *what;
      ~After() { LeaveAfter(what); }
    } after{what};
    return call();
  }
  // One render of node: InitRender when it is made, with the render's
  // set-up or null in turn, FreeRender when it goes, however the check
  // leaves (unless the render was ended already), each leaving its step.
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

  // A call into node that stays under way for good (a thread of the host's
  // kept in it): from then on the context makes no call into any module.
  // node is kept as it is, never ended, and Account ends no module, judges
  // none and unloads none.
  void Abandon(std::shared_ptr<ShaderNode> node);

  // Shuts every module down; the first of its diagnostics or left-overs, or
  // nothing.
  std::optional<std::string> Account(bool with_left_overs = true);

  CheckContext(const CheckContext &) = delete;
  CheckContext &operator=(const CheckContext &) = delete;

private:
  // Leaves the step of a call about to be made in the journal; and the step
  // after one.
  static void Step(const char *what, const SampleLine *sample = nullptr);
  static void LeaveAfter(const char *what, const SampleLine *sample = nullptr);

  const CheckOptions &options_;
  struct Loaded {
    std::unique_ptr<Module> module;
    bool accounted;
  };
  std::vector<Loaded> modules_;
  Module *started_ = nullptr;
  bool abandoned_ = false;
  std::vector<SampleLine> samples_;
};

// Why module, started, registered no shader: the string it asked its
// display name from was empty, when it was.
std::string WhyNoShader(const Module &module);

// How a value reads in a fault.
std::string Show(float x);
std::string Show(const OrvVector &colour);

} // namespace orvane

#endif
