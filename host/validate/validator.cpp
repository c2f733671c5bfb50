#include "validate/validator.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "runtime/render_records.h"
#include "runtime/shader_node.h"
#include "samples/sample_generator.h"
#include "support/bits.h"
#include "support/numbers.h"
#include "support/splitmix.h"
#include "validate/main_entry_model.h"

namespace orvane {

namespace {

constexpr int32_t kOldestHost = ORV_MIN_HOST_VERSION;

// What a check found wrong: what was expected, and what was seen.
struct Fault {
  std::string expected;
  std::string seen;
};
using Verdict = std::optional<Fault>;

Verdict Expected(const std::string &expected, const std::string &seen) { return Fault{expected, seen}; }

std::string Show(float x) { return FormatNumber(x); }

std::string Show(const OrvVector &colour) {
  return "(" + Show(colour.x) + ", " + Show(colour.y) + ", " + Show(colour.z) + ")";
}

OrvVector Shade(const ShaderNode &node, const SampleLine &sample) {
  if (!sample.has_volume) return node.Output(SampleRecords().channel);
  const SampleRecords records(sample.normal, sample.direction);
  return node.Output(records.channel);
}

class Validation {
public:
  Validation(const ValidateOptions &options, std::FILE *out) : options_(options), out_(out) {}

  ValidateSummary Run();

private:
  // One check: body returns the fault, or nothing when the check passes. A
  // HostError out of it fails the check too.
  void Check(const std::string &what, const std::function<Verdict()> &body) {
    Verdict fault;
    try {
      fault = body();
    } catch (const std::exception &error) {
      fault = Fault{"the check to run", error.what()};
    }
    if (!fault) {
      ++summary_.passed;
      std::fprintf(out_, "PASS: %s\n", what.c_str());
    } else {
      ++summary_.failed;
      std::fprintf(out_, "FAIL: %s: expected %s, saw %s\n", what.c_str(), fault->expected.c_str(),
                   fault->seen.c_str());
    }
    std::fflush(out_);
  }

  std::unique_ptr<Module> Load(int32_t version = kOldestHost) const {
    HostOptions host = options_.host;
    host.version = version;
    return Module::Load(options_.folder, host);
  }

  // The shader's node of the started module; HostError when there is none.
  std::shared_ptr<ShaderNode> NewNode(bool with_container = true) {
    if (module_ == nullptr || module_->shaders().empty()) throw HostError("no shader registered");
    return module_->NewNode(module_->shaders().front().id, with_container);
  }

  // The ids of the shader's index and invert switch, as its description
  // declares them.
  int32_t IorId() const {
    return module_->FirstShader().ParameterNamed("FRESNEL_IOR", ParameterType::Real).id;
  }
  int32_t InvertId() const {
    return module_->FirstShader().ParameterNamed("FRESNEL_INVERT", ParameterType::Bool).id;
  }

  void Samples();
  Verdict EntryAnswers();
  Verdict Messages();
  Verdict Registration();
  Verdict DescribedParameters();
  Verdict Defaults();
  Verdict Snapshot();
  Verdict MissingContainer();
  Verdict RangeOfEverySample();
  Verdict Inversion();
  Verdict Threads();
  Verdict QuietRender();
  Verdict ActionOrders();
  Verdict Release();
  Verdict Reload();
  ValidateSummary Finish();

  const ValidateOptions &options_;
  std::FILE *out_;
  ValidateSummary summary_;
  std::unique_ptr<Module> module_;
  std::vector<SampleLine> samples_;
  std::vector<std::string> left_over_;
};

void Validation::Samples() {
  samples_ = EdgeCaseSamples();
  const size_t count = 500u * static_cast<size_t>(options_.strictness * options_.strictness);
  const std::vector<SampleLine> random = RandomSamples(options_.seed, count);
  samples_.insert(samples_.end(), random.begin(), random.end());
}

Verdict Validation::EntryAnswers() {
  std::unique_ptr<Module> module = Load();
  struct Row {
    const char *when;
    int32_t action, expected;
  };
  const Row before[] = {{"before system init", ORV_ACTION_START, 0},
                        {"before system init", ORV_ACTION_MESSAGE, -1},
                        {"before system init", ORV_ACTION_END, 1},
                        {"before system init", ORV_ACTION_QUERY, 3}};
  for (const Row &row : before) {
    const int32_t seen = module->Main(row.action);
    if (seen != row.expected)
      return Expected("action " + std::to_string(row.action) + " " + row.when + " to answer " +
                          std::to_string(row.expected),
                      std::to_string(seen));
  }
  const int32_t init = module->SystemInit();
  if (init != 1) return Expected("system init to answer 1", std::to_string(init));
  if (module->Main(ORV_ACTION_QUERY) != 3) return Expected("action 4 to answer 3", "another answer");
  for (const int32_t other : {0, 5, 7, 8, 100, -1, -3, INT_MIN, INT_MAX}) {
    const int32_t seen = module->Main(other);
    if (seen != -1)
      return Expected("action " + std::to_string(other) + " to answer -1", std::to_string(seen));
  }
  const int32_t end = module->End();
  if (end != 1) return Expected("the end action to answer 1", std::to_string(end));
  return std::nullopt;
}

Verdict Validation::Messages() {
  if (module_->SystemInit() != 1) return Expected("system init to answer 1", "a refusal");
  const struct {
    int32_t id, expected;
    size_t loads;
  } steps[] = {{0, 1, 0}, {1, 1, 1}, {1, 1, 1}, {2, -1, 1}, {-1, -1, 1}};
  for (const auto &step : steps) {
    const int32_t seen = module_->Message(step.id);
    if (seen != step.expected)
      return Expected("message " + std::to_string(step.id) + " to answer " + std::to_string(step.expected),
                      std::to_string(seen));
    if (module_->resource_loads() != step.loads)
      return Expected(std::to_string(step.loads) + " resource loads after message " + std::to_string(step.id),
                      std::to_string(module_->resource_loads()));
  }
  return std::nullopt;
}

Verdict Validation::Registration() {
  const int32_t start = module_->Start();
  const std::vector<std::string> found = module_->diagnostics();
  const std::string why = found.empty() ? "" : " (" + found.front() + ")";
  if (start != 1) return Expected("start to answer 1", std::to_string(start) + why);
  if (module_->shaders().empty()) return Expected("a registered shader", "none" + why);
  if (module_->shaders().front().name.empty()) return Expected("a display name", "an empty one");
  return std::nullopt;
}

Verdict Validation::DescribedParameters() {
  if (module_->shaders().empty()) return Expected("a registered shader", "none");
  const RegisteredShader &shader = module_->shaders().front();
  if (!shader.description)
    return Expected("the description " + shader.description_name + " registered from the resource files",
                    "none");
  if (shader.description->parameters.empty()) return Expected("parameters", "an empty description");
  const std::shared_ptr<ShaderNode> node = NewNode();
  for (const Parameter &parameter : shader.description->parameters) {
    const bool real = parameter.type == ParameterType::Real;
    const bool matches = real ? node->HoldsReal(parameter.id) : node->HoldsInteger(parameter.id);
    if (!matches)
      return Expected(parameter.symbol + " (" + std::to_string(parameter.id) + ") to hold a " +
                          ParameterTypeName(parameter.type) + " after Init",
                      node->Holds(parameter.id) ? "another type" : "no value");
  }
  return std::nullopt;
}

Verdict Validation::Defaults() {
  const std::shared_ptr<ShaderNode> node = NewNode();
  if (!node->initialised()) return Expected("Init to answer true", "false");
  if (!node->HoldsReal(IorId()) || Bits(node->GetReal(IorId(), 0)) != Bits(1.6f))
    return Expected("FRESNEL_IOR 1.60000002 (bits 0x3FCCCCCD)",
                    node->HoldsReal(IorId()) ? Show(node->GetReal(IorId(), 0)) : "no real");
  if (!node->HoldsInteger(InvertId()) || node->GetBool(InvertId(), 1) != 0)
    return Expected("FRESNEL_INVERT off", node->HoldsInteger(InvertId()) ? "on" : "no boolean");
  return std::nullopt;
}

Verdict Validation::Snapshot() {
  const std::shared_ptr<ShaderNode> node = NewNode();
  SampleLine head_on;
  head_on.has_volume = true;
  head_on.normal = OrvLVector{0, 0, 1};
  head_on.direction = OrvLVector{0, 0, -1};
  node->SetReal(IorId(), 1.5f);
  node->InitRender();
  const OrvVector before = Shade(*node, head_on);
  node->SetReal(IorId(), 2.0f);
  node->SetBool(InvertId(), 1);
  const OrvVector during = Shade(*node, head_on);
  if (!SameBits(before, during))
    return Expected("the grey of index 1.5 until the next InitRender, " + Show(before), Show(during));
  node->FreeRender();
  node->InitRender();
  const OrvVector after = Shade(*node, head_on);
  if (SameBits(before, after)) return Expected("a new grey after InitRender", "the old one");
  return std::nullopt;
}

Verdict Validation::MissingContainer() {
  const std::shared_ptr<ShaderNode> node = NewNode(/*with_container=*/false);
  if (node->initialised()) return Expected("Init without a container to answer false", "true");
  const int32_t status = node->InitRender();
  if (status != 0) return Expected("InitRender to answer 0", std::to_string(status));
  return std::nullopt;
}

// Every grey of every sample, invert off and on, is finite, in [0, 1] and
// the same in all three components.
Verdict Validation::RangeOfEverySample() {
  const std::shared_ptr<ShaderNode> node = NewNode();
  for (const SampleLine &sample : samples_) {
    for (int32_t invert = 0; invert < 2; ++invert) {
      node->SetReal(IorId(), sample.ior);
      node->SetBool(InvertId(), invert);
      node->InitRender();
      const OrvVector c = Shade(*node, sample);
      const bool fine = std::isfinite(c.x) && c.x >= 0.0f && c.x <= 1.0f && Bits(c.x) == Bits(c.y) &&
                        Bits(c.x) == Bits(c.z);
      if (!fine)
        return Expected("a finite grey in [0, 1] for '" + SampleLineText(sample) + "' with invert " +
                            std::to_string(invert),
                        Show(c));
    }
  }
  return std::nullopt;
}

// Inverted, a grey is one minus the plain one, to single precision, except
// where both are black (no surface, or nothing to compute a grey from).
Verdict Validation::Inversion() {
  const std::shared_ptr<ShaderNode> plain = NewNode(), inverted = NewNode();
  inverted->SetBool(InvertId(), 1);
  for (const SampleLine &sample : samples_) {
    plain->SetReal(IorId(), sample.ior);
    inverted->SetReal(IorId(), sample.ior);
    plain->InitRender();
    inverted->InitRender();
    const float p = Shade(*plain, sample).x, q = Shade(*inverted, sample).x;
    if (p == 0.0f && q == 0.0f) continue;
    // Three roundings to single precision lie between them (1 - R, R and
    // 1 - p): together less than one unit in the last place at 1.
    if (!(std::fabs(q - (1.0f - p)) <= 0x1p-23f))
      return Expected("1 - " + Show(p) + " with invert on for '" + SampleLineText(sample) + "'", Show(q));
  }
  return std::nullopt;
}

Verdict Validation::Threads() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int threads = options_.threads > 0 ? options_.threads : static_cast<int>(std::max(2u, cores));
  for (const float ior : {1.6f, 1.0f, 0.75f, 2.42f}) {
    const std::shared_ptr<ShaderNode> node = NewNode();
    node->SetReal(IorId(), ior);
    node->InitRender();
    std::vector<OrvVector> expected;
    for (const SampleLine &sample : samples_) expected.push_back(Shade(*node, sample));
    std::vector<std::vector<OrvVector>> seen(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&, t]() {
        // Each thread starts elsewhere in the samples, so that different
        // samples are in flight at once.
        std::vector<OrvVector> &mine = seen[static_cast<size_t>(t)];
        mine.resize(samples_.size());
        const size_t offset = samples_.size() * static_cast<size_t>(t) / static_cast<size_t>(threads);
        for (size_t k = 0; k < samples_.size(); ++k) {
          const size_t i = (k + offset) % samples_.size();
          mine[i] = Shade(*node, samples_[i]);
        }
      });
    }
    for (std::thread &worker : workers) worker.join();
    for (int t = 0; t < threads; ++t)
      for (size_t i = 0; i < samples_.size(); ++i)
        if (!SameBits(expected[i], seen[static_cast<size_t>(t)][i]))
          return Expected("on " + std::to_string(threads) + " threads " + Show(expected[i]) + " for '" +
                              SampleLineText(samples_[i]) + "', as on one",
                          Show(seen[static_cast<size_t>(t)][i]));
  }
  return std::nullopt;
}

Verdict Validation::QuietRender() {
  const std::shared_ptr<ShaderNode> node = NewNode();
  node->InitRender();
  const uint64_t calls = module_->host_calls();
  const size_t allocations = module_->live_allocations(), strings = module_->string_creations();
  for (const SampleLine &sample : samples_) Shade(*node, sample);
  if (module_->host_calls() != calls)
    return Expected("no host call from Output", std::to_string(module_->host_calls() - calls) + " calls");
  if (module_->live_allocations() != allocations || module_->string_creations() != strings)
    return Expected("no allocation from Output", "memory or strings made during the render");
  return std::nullopt;
}

// Random sequences of actions and messages, each on a fresh load, held to
// what the table says; each ends with nothing left over.
Verdict Validation::ActionOrders() {
  SplitMix64 random{options_.seed};
  auto next = [&random](uint64_t n) { return random.Below(n); };
  const int sequences = 4 * options_.strictness * options_.strictness;
  for (int s = 0; s < sequences; ++s) {
    std::unique_ptr<Module> module = Load();
    MainEntryModel model(/*resource_loads=*/true);
    std::string done;
    const int length = 2 + static_cast<int>(next(30));
    for (int step = 0; step < length; ++step) {
      const Action a = DecodeAction(static_cast<uint8_t>(next(256)));
      const int32_t expected = model.Answer(a.action, a.message_id);
      const int32_t seen = module->Send(a.action, a.message_id);
      done += (done.empty() ? "" : ", ") + std::to_string(a.action) +
              (a.action == ORV_ACTION_MESSAGE ? "(" + std::to_string(a.message_id) + ")" : "");
      if (seen != expected)
        return Expected("answer " + std::to_string(expected) + " after actions " + done,
                        std::to_string(seen));
    }
    const size_t loads = module->resource_loads();
    const std::vector<std::string> left = module->Shutdown();
    if (!left.empty()) return Expected("nothing left after actions " + done, left.front());
    if (module->resource_frees() != loads)
      return Expected(std::to_string(loads) + " resource releases after actions " + done,
                      std::to_string(module->resource_frees()));
  }
  return std::nullopt;
}

Verdict Validation::Release() {
  const size_t made = module_->string_creations();
  left_over_ = module_->Shutdown();
  if (!left_over_.empty()) return Expected("nothing left allocated at the end", left_over_.front());
  if (module_->live_strings() != 0)
    return Expected("every String destroyed", std::to_string(module_->live_strings()) + " alive");
  if (made == 0) return Expected("Strings made through the host", "none");
  return std::nullopt;
}

Verdict Validation::Reload() {
  std::vector<OrvVector> first;
  for (int cycle = 0; cycle < 1 + options_.strictness; ++cycle) {
    std::unique_ptr<Module> module = Load();
    module->StartOrThrow();
    if (module->shaders().empty())
      return Expected("a registered shader on load " + std::to_string(cycle + 1), "none");
    std::vector<OrvVector> greys;
    {
      const std::shared_ptr<ShaderNode> node = module->NewNode(module->shaders().front().id);
      node->InitRender();
      for (size_t i = 0; i < samples_.size() && i < 64; ++i) greys.push_back(Shade(*node, samples_[i]));
    }
    if (cycle == 0) first = greys;
    for (size_t i = 0; i < greys.size(); ++i)
      if (!SameBits(first[i], greys[i]))
        return Expected("on load " + std::to_string(cycle + 1) + " the greys of the first load",
                        Show(greys[i]));
    const std::vector<std::string> left = module->Shutdown();
    if (!left.empty()) return Expected("nothing left on unload " + std::to_string(cycle + 1), left.front());
    if (module->resource_frees() != 1)
      return Expected("the end callback once per load, releasing the resource once",
                      std::to_string(module->resource_frees()) + " releases");
  }
  return std::nullopt;
}

ValidateSummary Validation::Run() {
  Samples();
  Check("the module loads and exports c4d_main", [&]() -> Verdict {
    Load();
    return std::nullopt;
  });
  Check("c4d_main answers every action as the table says, before and after system init",
        [&] { return EntryAnswers(); });
  Check("it refuses a host older than 11500, and a refused system init is not counted", [&]() -> Verdict {
    std::unique_ptr<Module> module = Load(kOldestHost - 1);
    const int32_t answer = module->SystemInit();
    if (answer != ORV_REFUSED) return Expected("-3 from host version 11499", std::to_string(answer));
    if (module->Message(0) != -1) return Expected("messages refused after it", "an answer");
    return std::nullopt;
  });
  Check("it refuses a null path and a null table", [&]() -> Verdict {
    std::unique_ptr<Module> module = Load();
    OrvHostTable *table = const_cast<OrvHostTable *>(module->table());
    const int32_t no_path = module->Main(ORV_ACTION_SYSTEM_INIT, table, nullptr, nullptr);
    const int32_t no_table =
        module->Main(ORV_ACTION_SYSTEM_INIT, nullptr, nullptr, const_cast<char *>(module->path().c_str()));
    if (no_path != ORV_REFUSED || no_table != ORV_REFUSED)
      return Expected("-3 for both", std::to_string(no_path) + " and " + std::to_string(no_table));
    return std::nullopt;
  });
  if (summary_.failed > 0) return Finish();
  module_ = Load();
  Check("message 0 answers 1, message 1 loads the resource once, others answer -1",
        [&] { return Messages(); });
  Check("start registers a shader with a non-empty display name", [&] { return Registration(); });
  Check("the description's parameters are in the resource files, with the types Init writes",
        [&] { return DescribedParameters(); });
  Check("a new node holds the defaults: FRESNEL_IOR 1.6 in single precision, FRESNEL_INVERT off",
        [&] { return Defaults(); });
  Check("a parameter change reaches Output only after InitRender", [&] { return Snapshot(); });
  Check("Init and InitRender on a node without a container fail without harm",
        [&] { return MissingContainer(); });
  Check("every one of " + std::to_string(samples_.size()) +
            " samples gives a finite grey in [0, 1] with equal components",
        [&] { return RangeOfEverySample(); });
  Check("with invert on, the grey is one minus the plain grey", [&] { return Inversion(); });
  Check("Output on one node from many threads at once returns what one thread returns",
        [&] { return Threads(); });
  Check("a render allocates nothing and calls nothing in the host", [&] { return QuietRender(); });
  Check("nothing is left allocated and every String is destroyed when the module ends",
        [&] { return Release(); });
  module_.reset();
  Check("random orders of actions and messages answer as the table says", [&] { return ActionOrders(); });
  Check("it survives load, unload and load again, ending once per load", [&] { return Reload(); });
  return Finish();
}

ValidateSummary Validation::Finish() {
  const int total = summary_.passed + summary_.failed;
  if (summary_.failed == 0)
    std::fprintf(out_, "validate: all %d checks passed at strictness %d\n", total, options_.strictness);
  else
    std::fprintf(out_, "validate: %d of %d checks failed at strictness %d\n", summary_.failed, total,
                 options_.strictness);
  return summary_;
}

} // namespace

ValidateSummary Validate(const ValidateOptions &options, std::FILE *out) {
  return Validation(options, out).Run();
}

} // namespace orvane
