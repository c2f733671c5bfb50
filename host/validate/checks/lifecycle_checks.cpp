// The checks every shader module must pass, whatever it shades: its entry's
// answers, its messages, registration, the life of its nodes, its renders and
// what it leaves behind.
#include <climits>
#include <cmath>
#include <optional>

#include "samples/sample_generator.h"
#include "shader/fresnel_shader.h"
#include "support/bits.h"
#include "support/quote.h"
#include "support/splitmix.h"
#include "support/thread_group.h"
#include "validate/checks/all_checks.h"
#include "validate/checks/check_context.h"
#include "validate/checks/failing_sample_keeper.h"
#include "validate/checks/main_entry_model.h"
#include "validate/checks/one_render.h"
#include "validate/checks/system_call_check.h"

namespace orvane {

namespace {

std::string Text(int32_t answer) { return std::to_string(answer); }

const std::string kRefusesOldHostTitle = "it refuses a host older than " + Text(ORV_MIN_HOST_VERSION) +
                                         ", and a refused system init is not counted";
const std::string kMessagesTitle = "message " + Text(ORV_MSG_QUERY) + " answers " + Text(ORV_ANSWER_OK) +
                                   ", message " + Text(ORV_MSG_LOAD_RESOURCE) +
                                   " loads the resource once, others answer " + Text(ORV_ANSWER_UNKNOWN);
const std::string kNodeLifecycleTitle = "a node answers Init with " + Text(ORV_INIT_OK) +
                                        " and InitRender with " + Text(ORV_RENDER_OK) +
                                        ", and its memory goes with it";

// The first thing the host recorded while serving module, in brackets (why
// a resource did not load, or a registration was refused), or nothing.
std::string Because(const Module &module) {
  const std::vector<std::string> found = module.accounting().diagnostics();
  return found.empty() ? "" : " (" + found.front() + ")";
}

// A system init that answered answer, other than ORV_ANSWER_OK: the module
// cannot start at the run's host version, which keeps every check that
// starts it from saying more, so that one refusal is one failure.
ModuleUnavailable RefusedSystemInit(const Module &module, int32_t answer) {
  return ModuleUnavailable("system init answering " + Text(answer) + " at host version " +
                           Text(module.table()->version) + Because(module));
}

Verdict Loads(CheckContext &context) {
  context.Load();
  return std::nullopt;
}

// Every answer below is the model's (main_entry_model.h), which the tests
// hold the built module to.
Verdict EntryAnswers(CheckContext &context) {
  Module &module = context.Load();
  MainEntryModel model;
  for (const int32_t action : {ORV_ACTION_START, ORV_ACTION_MESSAGE, ORV_ACTION_END, ORV_ACTION_QUERY}) {
    const int32_t expected = model.Answer(action, ORV_MSG_QUERY);
    const int32_t seen =
        context.Calling(ActionText({action, ORV_MSG_QUERY}).c_str(), [&] { return module.Main(action); });
    if (seen != expected)
      return Expected(ActionText({action, ORV_MSG_QUERY}) + " before system init to answer " + Text(expected),
                      Text(seen));
  }
  // The model's answer is ORV_ANSWER_OK, without which the module does not start.
  const int32_t init = context.Calling("system init", [&] { return module.SystemInit(); });
  if (init != model.Answer(ORV_ACTION_SYSTEM_INIT, 0)) throw RefusedSystemInit(module, init);
  const int32_t query = context.Calling(ActionText({ORV_ACTION_QUERY, 0}).c_str(),
                                        [&] { return module.Main(ORV_ACTION_QUERY); }),
                query_expected = model.Answer(ORV_ACTION_QUERY, 0);
  if (query != query_expected)
    return Expected(ActionText({ORV_ACTION_QUERY, 0}) + " to answer " + Text(query_expected), Text(query));
  for (const int32_t other : {0, 5, 7, 8, 100, -1, -3, INT_MIN, INT_MAX}) {
    const int32_t expected = model.Answer(other, 0);
    const int32_t seen = context.Calling(ActionText({other, 0}).c_str(), [&] { return module.Main(other); });
    if (seen != expected)
      return Expected(ActionText({other, 0}) + " to answer " + Text(expected), Text(seen));
  }
  const int32_t end = context.Calling("the end action", [&] { return module.End(); }),
                end_expected = model.Answer(ORV_ACTION_END, 0);
  if (end != end_expected) return Expected("the end action to answer " + Text(end_expected), Text(end));
  return std::nullopt;
}

Verdict RefusesAnOldHost(CheckContext &context) {
  Module &module = context.LoadAt(ORV_MIN_HOST_VERSION - 1);
  const int32_t answer = context.Calling("system init", [&] { return module.SystemInit(); });
  if (answer != ORV_ANSWER_REFUSED)
    return Expected(Text(ORV_ANSWER_REFUSED) + " from host version " + Text(ORV_MIN_HOST_VERSION - 1),
                    Text(answer));
  const int32_t message = context.Calling(("message " + Text(ORV_MSG_QUERY)).c_str(),
                                          [&] { return module.Message(ORV_MSG_QUERY); });
  if (message != ORV_ANSWER_UNKNOWN)
    return Expected("messages refused after it (" + Text(ORV_ANSWER_UNKNOWN) + ")", Text(message));
  return std::nullopt;
}

Verdict RefusesANullPathAndTable(CheckContext &context) {
  Module &module = context.Load();
  OrvHostTable *table = const_cast<OrvHostTable *>(module.table());
  const int32_t no_path = context.Calling("system init without a path", [&] {
    return module.Main(ORV_ACTION_SYSTEM_INIT, table, nullptr, nullptr);
  });
  const int32_t no_table = context.Calling("system init without a table", [&] {
    return module.Main(ORV_ACTION_SYSTEM_INIT, nullptr, nullptr, const_cast<char *>(module.path().c_str()));
  });
  if (no_path != ORV_ANSWER_REFUSED || no_table != ORV_ANSWER_REFUSED)
    return Expected(Text(ORV_ANSWER_REFUSED) + " for both", Text(no_path) + " and " + Text(no_table));
  return std::nullopt;
}

Verdict Messages(CheckContext &context) {
  Module &module = context.Load();
  context.RequireResources();
  MainEntryModel model;
  // The model's answer is ORV_ANSWER_OK, without which the module does not start.
  const int32_t init = context.Calling("system init", [&] { return module.SystemInit(); });
  if (init != model.Answer(ORV_ACTION_SYSTEM_INIT, 0)) throw RefusedSystemInit(module, init);
  // The message, and the resource loads after it: message 1 loads once.
  const struct {
    int32_t id;
    size_t loads;
  } steps[] = {{ORV_MSG_QUERY, 0}, {ORV_MSG_LOAD_RESOURCE, 1}, {ORV_MSG_LOAD_RESOURCE, 1}, {2, 1}, {-1, 1}};
  for (const auto &step : steps) {
    const int32_t expected = model.Answer(ORV_ACTION_MESSAGE, step.id);
    const int32_t seen =
        context.Calling(("message " + Text(step.id)).c_str(), [&] { return module.Message(step.id); });
    // A resource the host could not load is the plug-in folder's fault, not
    // the message's.
    if (step.id == ORV_MSG_LOAD_RESOURCE && seen != expected && !module.accounting().diagnostics().empty())
      throw ModuleUnavailable("message " + Text(step.id) + " answering " + Text(seen) + Because(module));
    if (seen != expected)
      return Expected("message " + Text(step.id) + " to answer " + Text(expected), Text(seen));
    if (module.accounting().resource_loads() != step.loads)
      return Expected(std::to_string(step.loads) + " resource loads after message " + Text(step.id),
                      std::to_string(module.accounting().resource_loads()));
  }
  return std::nullopt;
}

// The check that owns what keeps a module from starting: each such fault is
// its failure, and the checks that need a started module are then skipped
// pointing to it.
Verdict Registration(CheckContext &context) {
  Module &module = context.Load();
  const StartupAnswers answers = context.Startup(module);
  if (answers.system_init != ORV_ANSWER_OK) throw RefusedSystemInit(module, answers.system_init);
  if (answers.load_resource != ORV_ANSWER_OK)
    throw ModuleUnavailable("message " + Text(ORV_MSG_LOAD_RESOURCE) + " answering " +
                            Text(answers.load_resource) + Because(module));
  if (answers.start != ORV_ANSWER_OK)
    throw ModuleUnavailable("start answering " + Text(answers.start) + Because(module));
  if (module.shaders().empty()) throw ModuleUnavailable(WhyNoShader(module) + Because(module));
  if (module.shaders().front().name.empty()) return Expected("a display name", "an empty one");
  return std::nullopt;
}

Verdict DescribedParameters(CheckContext &context) {
  const RegisteredShader &shader = context.Shader();
  if (!shader.description)
    return Expected("the description " + ModuleText(shader.description_name) +
                        " registered from the resource files",
                    "none");
  if (shader.description->parameters.empty()) return Expected("parameters", "an empty description");
  const std::shared_ptr<ShaderNode> node = context.NewNode();
  for (const Parameter &parameter : shader.description->parameters) {
    const bool real = parameter.type == ParameterType::Real;
    const bool matches = real ? node->HoldsReal(parameter.id) : node->HoldsInteger(parameter.id);
    if (!matches)
      return Expected(ModuleText(parameter.symbol) + " (" + Text(parameter.id) + ") to hold a " +
                          ParameterTypeName(parameter.type) + " after Init",
                      node->Holds(parameter.id) ? "another type" : "no value");
  }
  return std::nullopt;
}

Verdict NodeLifecycle(CheckContext &context) {
  Module &module = context.Started();
  const size_t before = module.accounting().live_allocations();
  std::shared_ptr<ShaderNode> node = context.NewNode();
  if (node->init_answer() != ORV_INIT_OK)
    return Expected("Init to answer " + Text(ORV_INIT_OK), Text(node->init_answer()));
  const int32_t status = CheckContext::Render(*node).status();
  if (status != ORV_RENDER_OK)
    return Expected("InitRender to answer " + Text(ORV_RENDER_OK) + ", the success status", Text(status));
  const int32_t again = CheckContext::Render(*node).status();
  if (again != ORV_RENDER_OK)
    return Expected("a second InitRender to answer " + Text(ORV_RENDER_OK), Text(again));
  context.Calling(kNodeEndStep, [&] { node.reset(); });
  if (module.accounting().live_allocations() != before)
    return Expected("the node's memory released with it",
                    std::to_string(module.accounting().live_allocations() - before) + " blocks still held");
  return std::nullopt;
}

Verdict MissingContainer(CheckContext &context) {
  const std::shared_ptr<ShaderNode> node = context.NewNode(/*with_container=*/false);
  if (node->init_answer() != ORV_INIT_NO_CONTAINER)
    return Expected("Init without a container to answer " + Text(ORV_INIT_NO_CONTAINER),
                    Text(node->init_answer()));
  const int32_t status = CheckContext::Render(*node).status();
  if (status != ORV_RENDER_OK) return Expected("InitRender to answer " + Text(ORV_RENDER_OK), Text(status));
  return std::nullopt;
}

// A new node's render of every sample: finite components.
Verdict FiniteOutput(CheckContext &context) {
  const std::shared_ptr<ShaderNode> node = context.NewNode();
  const CheckContext::Render render(*node);
  for (const SampleLine &sample : context.Samples()) {
    const OrvVector c = context.Shade(*node, sample);
    if (std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z)) continue;
    KeepFailingSample(context.AsRendered(*node, sample), "finite components", Show(c));
    return Expected("finite components for " + context.SamplesLine(*node, sample), Show(c));
  }
  return std::nullopt;
}

Verdict Threads(CheckContext &context) {
  const std::vector<SampleLine> &samples = context.Samples();
  const int threads = context.threads();
  // With the Fresnel shader, at several indices; otherwise at the defaults.
  std::vector<float> iors = {0.0f};
  const bool has_ior = DeclaresFresnelParameters(context.Shader());
  if (has_ior) iors = {1.6f, 1.0f, 0.75f, 2.42f};
  for (const float ior : iors) {
    const std::shared_ptr<ShaderNode> node = context.NewNode();
    if (has_ior) node->SetReal(context.IorId(), ior);
    const CheckContext::Render render(*node);
    // The samples as the render runs them, for each thread's steps.
    std::vector<SampleLine> as_run;
    std::vector<OrvVector> expected;
    for (const SampleLine &sample : samples) {
      as_run.push_back(context.AsRendered(*node, sample));
      expected.push_back(context.ShadeAsRun(*node, as_run.back()));
    }
    // Made here, so that a thread allocates nothing: memory the host lacks
    // is then its error, thrown here, not an abort in a thread.
    std::vector<std::vector<OrvVector>> seen(static_cast<size_t>(threads),
                                             std::vector<OrvVector>(samples.size()));
    {
      ThreadGroup workers(threads, [&](int t) {
        const ThreadSteps steps(t);
        // Each thread starts elsewhere in the samples, so that different
        // samples are in flight at once.
        std::vector<OrvVector> &mine = seen[static_cast<size_t>(t)];
        const size_t offset = samples.size() * static_cast<size_t>(t) / static_cast<size_t>(threads);
        for (size_t k = 0; k < samples.size(); ++k) {
          const size_t i = (k + offset) % samples.size();
          mine[i] = CheckContext::ShadeAsRun(*node, as_run[i]);
        }
      });
    }
    for (int t = 0; t < threads; ++t)
      for (size_t i = 0; i < samples.size(); ++i) {
        const OrvVector &differing = seen[static_cast<size_t>(t)][i];
        if (SameBits(expected[i], differing)) continue;
        const std::string on = "on " + std::to_string(threads) + " threads " + Show(expected[i]);
        KeepFailingSample(as_run[i], on + ", as on one", Show(differing));
        return Expected(on + " for " + context.SamplesLine(as_run[i]) + ", as on one", Show(differing));
      }
  }
  return std::nullopt;
}

// Output, which runs once per sample, asks the host for nothing: not the
// node's container, whose values the render took at InitRender, nor memory.
// Where the shader declares the Fresnel parameters, each sample renders with
// its own index and invert switch, so that a call made for some of them
// alone is seen too (the switch read back only when it is on, the index only
// when it lies outside its limits). The first sample whose Output called the
// host names the entries it called.
Verdict QuietRender(CheckContext &context) {
  Module &module = context.Started();
  const std::shared_ptr<ShaderNode> node = context.NewNode();
  std::optional<FresnelParameters> parameters;
  if (DeclaresFresnelParameters(context.Shader())) parameters = FresnelParametersOf(context.Shader());
  // Without them, one render at the defaults.
  std::optional<CheckContext::Render> at_defaults;
  if (!parameters) at_defaults.emplace(*node);
  for (const SampleLine &sample : context.Samples()) {
    std::optional<OneRender> own;
    if (parameters) own.emplace(context, *node, *parameters, sample.ior, sample.invert);
    const uint64_t calls = module.host_calls();
    const size_t allocations = module.accounting().live_allocations(),
                 strings = module.accounting().string_creations();
    context.Shade(*node, sample);
    const uint64_t made = module.host_calls() - calls;
    if (made != 0) {
      const std::string expected = "no host call from Output, the node's container included",
                        seen = std::to_string(made) + (made == 1 ? " call (" : " calls (") +
                               module.EntriesCalledSince(calls) + ") from Output";
      KeepFailingSample(context.AsRendered(*node, sample), expected, seen);
      return Expected(expected, seen + " of " + context.SamplesLine(*node, sample));
    }
    if (module.accounting().live_allocations() != allocations ||
        module.accounting().string_creations() != strings) {
      const std::string expected = "no allocation from Output", seen = "memory or strings made during Output";
      KeepFailingSample(context.AsRendered(*node, sample), expected, seen);
      return Expected(expected, seen + " of " + context.SamplesLine(*node, sample));
    }
  }
  return std::nullopt;
}

Verdict Release(CheckContext &context) {
  Module &module = context.Started();
  const size_t made = module.accounting().string_creations();
  const std::vector<std::string> left =
      context.Calling("the module's end", [&] { return module.Shutdown(); });
  if (!left.empty()) return Expected("nothing left allocated at the end", left.front());
  if (module.accounting().live_strings() != 0)
    return Expected("every String destroyed", std::to_string(module.accounting().live_strings()) + " alive");
  if (made == 0) return Expected("Strings made through the host", "none");
  return std::nullopt;
}

// The actions of a sequence so far, in words.
std::string Steps(const std::vector<Action> &done) {
  std::string text;
  for (const Action &a : done) text += (text.empty() ? "" : ", ") + ActionText(a);
  return text;
}

// Random sequences of actions and messages, each on a fresh load, held to
// what the table says; each ends with nothing left over. The table's answers
// are those of a module that starts and registers its shader, so one that
// cannot is the registration's fault, not every sequence's.
Verdict ActionOrders(CheckContext &context) {
  {
    // One load of the module at a time: the one that tried is ended first.
    Module &probe = context.Load(/*accounted=*/false);
    context.Start(probe);
    context.Calling("the module's end", [&] { return probe.Shutdown(); });
  }
  SplitMix64 random{context.options().seed};
  const int sequences = 4 * context.strictness() * context.strictness();
  for (int s = 0; s < sequences; ++s) {
    Module &module = context.Load(/*accounted=*/false);
    MainEntryModel model;
    std::vector<Action> done;
    const int length = 2 + static_cast<int>(random.Below(30));
    for (int step = 0; step < length; ++step) {
      const Action a = DecodeAction(static_cast<uint8_t>(random.Below(256)));
      done.push_back(a);
      const int32_t expected = model.Answer(a.action, a.message_id);
      const int32_t seen =
          context.Calling(ActionText(a).c_str(), [&] { return module.Send(a.action, a.message_id); });
      if (seen != expected)
        return Expected(ActionText(a) + " to answer " + Text(expected) + " at step " + Text(step + 1) + " (" +
                            Steps(done) + ")",
                        Text(seen));
    }
    const size_t loads = module.accounting().resource_loads();
    // What is left is the release check's to judge.
    context.Calling("the module's end", [&] { return module.Shutdown(); });
    if (module.accounting().resource_frees() != loads)
      return Expected(std::to_string(loads) + " resource releases after " + Steps(done),
                      std::to_string(module.accounting().resource_frees()));
    // The host refuses, and records, a registration repeated by a second
    // start; it must record nothing else.
    const size_t refused = static_cast<size_t>(model.refused_registrations());
    if (module.repeated_registrations() != refused)
      return Expected(Text(model.refused_registrations()) + " refused registrations after " + Steps(done),
                      std::to_string(module.repeated_registrations()));
    const std::vector<std::string> records = module.accounting().diagnostics();
    if (records.size() != refused) {
      // The first few records name the fault; a module that made the host
      // record without end makes the line no longer.
      std::string seen = std::to_string(records.size()) + " records";
      for (size_t i = 0; i < records.size() && i < 3; ++i) seen += (i == 0 ? ": " : "; ") + records[i];
      return Expected("nothing recorded by the host but the refused registrations after " + Steps(done),
                      seen);
    }
  }
  return std::nullopt;
}

Verdict Reload(CheckContext &context) {
  const std::vector<SampleLine> &samples = context.Samples();
  std::vector<OrvVector> first;
  for (int cycle = 0; cycle < 1 + context.strictness(); ++cycle) {
    Module &module = context.Load();
    // What keeps the first load from starting is the registration's to
    // judge; a later load that starts otherwise is this check's fault.
    if (cycle == 0)
      context.Start(module);
    else
      context.Calling("the module's start again (system init, message 1, start)",
                      [&] { module.StartOrThrow(); });
    if (module.shaders().empty()) return Expected("a registered shader on load " + Text(cycle + 1), "none");
    std::vector<OrvVector> greys;
    {
      const std::shared_ptr<ShaderNode> node = context.NewNodeOf(module, module.shaders().front().id);
      const CheckContext::Render render(*node);
      for (size_t i = 0; i < samples.size() && i < 64; ++i) greys.push_back(context.Shade(*node, samples[i]));
    }
    if (cycle == 0) first = greys;
    for (size_t i = 0; i < greys.size(); ++i)
      if (!SameBits(first[i], greys[i]))
        return Expected("on load " + Text(cycle + 1) + " the greys of the first load", Show(greys[i]));
    // What is left is the release check's to judge; this one counts the ends.
    context.Calling("the module's end", [&] { return module.Shutdown(); });
    if (module.accounting().resource_frees() != 1)
      return Expected("the end callback once per load, releasing the resource once",
                      std::to_string(module.accounting().resource_frees()) + " releases");
  }
  return std::nullopt;
}

} // namespace

const std::vector<Check> &LifecycleChecks() {
  static const std::vector<Check> checks = {
      {"loads", "the module loads and exports c4d_main", 1, Needs::Nothing, Loads},
      {"entry-answers", "c4d_main answers every action as the table says, before and after system init", 1,
       Needs::Nothing, EntryAnswers},
      {"registration", "start registers a shader with a non-empty display name", 1, Needs::Nothing,
       Registration},
      {"refuses-old-host", kRefusesOldHostTitle.c_str(), 2, Needs::Nothing, RefusesAnOldHost},
      {"refuses-null-init", "it refuses a null path and a null table", 2, Needs::Nothing,
       RefusesANullPathAndTable},
      {"messages", kMessagesTitle.c_str(), 2, Needs::Nothing, Messages},
      {"described-parameters",
       "the description's parameters are in the resource files, with the types Init writes", 2, Needs::Shader,
       DescribedParameters},
      {"node-lifecycle", kNodeLifecycleTitle.c_str(), 2, Needs::Shader, NodeLifecycle},
      {"finite-output", "Output gives finite components for every sample", 2, Needs::Shader, FiniteOutput},
      {"quiet-render",
       "Output calls nothing in the host, the node's container included, and allocates nothing", 2,
       Needs::Shader, QuietRender},
      {"no-system-call", "Output makes no system call, on a thread under a filter that traps every one", 5,
       Needs::Shader, NoSystemCall},
      {"missing-container", "Init and InitRender on a node without a container fail without harm", 3,
       Needs::Shader, MissingContainer},
      {"release", "nothing is left allocated and every String is destroyed when the module ends", 3,
       Needs::Shader, Release, true},
      {"threads", "Output on one node from many threads at once returns what one thread returns", 5,
       Needs::Shader, Threads},
      {"action-orders", "random orders of actions and messages answer as the table says", 5, Needs::Nothing,
       ActionOrders},
      {"reload", "it survives load, unload and load again, ending once per load", 5, Needs::Nothing, Reload},
  };
  return checks;
}

} // namespace orvane
