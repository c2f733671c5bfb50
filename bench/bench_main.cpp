// orvane-bench: what one shading sample costs through the module, as the host
// calls it, next to the same arithmetic inlined, three peers' dielectric
// Fresnel, and the floor of the arithmetic the shader must do; Output on one
// shared node across cores; a preview render; loading a module. After Google
// Benchmark's table it prints the ratios, which hold on a noisy machine.
//
//   orvane-bench [--cases=SET] [Google Benchmark flags]
//   orvane-bench --count-samples N   N Output calls and nothing else, for
//                                    callgrind's instruction count
//
// SET is one-core (the cases on one thread, which scripts/bench runs pinned
// to one core) or all-cores (those on several, run on all cores);
// without it, every case. --benchmark_filter then picks among the set's
// cases only, so that a filter narrows each of scripts/bench's runs to its
// own cases.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "bench_cases.h"
#include "bench_samples.h"
#include "render/preview.h"
#include "runtime/module.h"
#include "runtime/shader_node.h"
#include "shader/fresnel_shader.h"

namespace orvane::bench {

namespace {

// Every case shades at a new node's index, squared as the node squares it.
constexpr double kIorSquared = static_cast<double>(kFresnelDefaultIor * kFresnelDefaultIor);

// The cases' names: each registered under its name, and the one-sample cases
// compared with kThroughTheModule in the ratios.
constexpr const char *kThroughTheModule = "Output/module";
constexpr const char *kInlined = "Output/inlined";
constexpr const char *kRecordsOnly = "Call/records_only";
constexpr const char *kArithmeticAlone = "Arithmetic/alone";
constexpr const char *kPeerPlain = "Peer/plain";
constexpr const char *kPeerCookTorrance = "Peer/CookTorrance";
constexpr const char *kPeerSnell = "Peer/Snell";
constexpr const char *kPeerSchlick = "Peer/Schlick";
constexpr const char *kThroughputFloor = "Floor/sqrt_and_div";
constexpr const char *kLatencyFloor = "Floor/latency_chain";
constexpr const char *kSharedNode = "Output/shared_node";

// The module, started once, and one node with a new node's parameters that
// every Output case shares.
struct Loaded {
  std::unique_ptr<Module> module;
  std::shared_ptr<ShaderNode> node;
  explicit Loaded(const char *folder = ORVANE_BENCH_PLUGIN_DIR) {
    module = Module::Load(folder);
    module->StartOrThrow();
    const RegisteredShader &shader = module->FirstShader();
    node = module->NewNode(shader.id);
    node->SetReal(FresnelIorOf(shader), kFresnelDefaultIor);
    node->InitRender();
  }
};

Loaded &Shared() {
  static Loaded loaded;
  return loaded;
}

// One sample a step through a loaded module's node, as the host calls it;
// each thread starts at a sample of its own.
void RunThroughNode(benchmark::State &state, const ShaderNode &node) {
  const BenchSamples &samples = Samples();
  size_t i = static_cast<size_t>(state.thread_index()) * 997;
  for (auto _ : state) {
    OrvVector colour = node.Output(samples.Channel(i++));
    benchmark::DoNotOptimize(colour);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_OutputThroughTheModule(benchmark::State &state) { RunThroughNode(state, *Shared().node); }

// The same loop through a module whose shader only follows the records.
void BM_RecordsOnly(benchmark::State &state) {
  static const Loaded loaded(ORVANE_BENCH_RECORDS_ONLY_DIR);
  RunThroughNode(state, *loaded.node);
}

// The common path's arithmetic over plain arrays of the samples' normals and
// directions.
void BM_ArithmeticAlone(benchmark::State &state) {
  static const auto vectors = [] {
    std::vector<std::pair<OrvLVector, OrvLVector>> all;
    for (size_t k = 0; k < kSamples; ++k)
      all.push_back({Samples().Volume(k).bumpn, Samples().Volume(k).ray->v});
    return all;
  }();
  size_t i = 0;
  for (auto _ : state) {
    const auto &[normal, direction] = vectors[i++ % kSamples];
    benchmark::DoNotOptimize(ArithmeticAlone(normal, direction, kIorSquared));
  }
  state.SetItemsProcessed(state.iterations());
}

// One sample a step through a function of its records, called directly.
template <typename Shade> void RunOverRecords(benchmark::State &state, Shade shade) {
  const BenchSamples &samples = Samples();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(shade(samples.Channel(i++)));
  state.SetItemsProcessed(state.iterations());
}

void BM_OutputInlined(benchmark::State &state) { RunOverRecords(state, InlinedOutput); }

void BM_PeerCookTorrance(benchmark::State &state) {
  RunOverRecords(state, [](const OrvChannelData &cd) { return PeerCookTorrance(cd, kIorSquared); });
}

void BM_PeerPlain(benchmark::State &state) {
  RunOverRecords(state, [](const OrvChannelData &cd) { return PeerPlain(cd, kIorSquared, false); });
}

void BM_PeerSnell(benchmark::State &state) {
  RunOverRecords(state, [](const OrvChannelData &cd) { return PeerSnell(cd, kFresnelDefaultIor); });
}

void BM_PeerSchlick(benchmark::State &state) {
  RunOverRecords(state, [](const OrvChannelData &cd) { return PeerSchlick(cd, kFresnelDefaultIor); });
}

// The inputs of the floor, from the same samples: the squared lengths the
// normalisations root, the reciprocals they take, and Fresnel's root and two
// quotients with values of their usual size.
std::vector<FloorInputs> MakeFloorInputs() {
  std::vector<FloorInputs> inputs;
  for (size_t i = 0; i < kSamples; ++i) {
    const OrvVolumeData &vd = Samples().Volume(i);
    const OrvLVector &d = vd.ray->v, &n = vd.bumpn;
    const double dd = d.x * d.x + d.y * d.y + d.z * d.z, nn = n.x * n.x + n.y * n.y + n.z * n.z;
    FloorInputs in{};
    in.squares[0] = dd;
    in.squares[1] = nn;
    in.squares[2] = nn;
    in.squares[3] = 1.5 + nn * 1e-3;
    for (int k = 0; k < 5; ++k) {
      in.dividends[k] = 1.0 + 0.25 * k;
      in.divisors[k] = 1.0 + dd + 0.5 * k;
    }
    inputs.push_back(in);
  }
  return inputs;
}

// One dependent chain a sample, each waiting on the last: what a sample
// costs when nothing overlaps.
void BM_LatencyFloor(benchmark::State &state) {
  static const std::vector<FloorInputs> inputs = MakeFloorInputs();
  size_t i = 0;
  double carried = 0.0;
  for (auto _ : state) {
    carried = LatencyFloor(inputs[i++ % kSamples].squares[0], carried);
    benchmark::DoNotOptimize(carried);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FloorOfTheArithmetic(benchmark::State &state) {
  static const std::vector<FloorInputs> inputs = MakeFloorInputs();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Floor(inputs[i++ % kSamples]));
  state.SetItemsProcessed(state.iterations());
}

void BM_PreviewRender(benchmark::State &state) {
  PreviewOptions options;
  options.width = 256;
  options.height = 160;
  options.samples = 4;
  for (auto _ : state) benchmark::DoNotOptimize(RenderPreview(*Shared().module, options));
  state.SetItemsProcessed(state.iterations() * options.width * options.height * options.samples);
}

// A copy of the plug-in folder: the shared module stays loaded beside it, and
// a module file is driven by one host at a time.
struct PluginCopy {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvane-bench-" + std::to_string(getpid()));
  PluginCopy() {
    std::filesystem::copy(ORVANE_BENCH_PLUGIN_DIR, folder, std::filesystem::copy_options::recursive);
  }
  ~PluginCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

void BM_LoadAndRegister(benchmark::State &state) {
  static const PluginCopy copy;
  const std::string folder = copy.folder.string();
  for (auto _ : state) {
    std::unique_ptr<Module> module = Module::Load(folder);
    module->StartOrThrow();
    benchmark::DoNotOptimize(module->shaders().size());
    module->Shutdown();
  }
}

// The aggregate that gives a case's fastest repetition: on a shared machine
// a repetition lands in a slow spell or not, and the fastest is the one that
// did not.
constexpr const char *kFastest = "fastest";
double FastestOf(const std::vector<double> &times) {
  return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

// The processor's model name, as /proc/cpuinfo gives it, or "unknown".
std::string ProcessorModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon != std::string::npos && colon + 2 <= line.size()) return line.substr(colon + 2);
  }
  return "unknown";
}

// Google Benchmark's own display reporter for --benchmark_format (console,
// json or csv), with the ratios of the cases' times added: on standard output
// after the console's table, on standard error after JSON or CSV, so that
// those stay what their readers parse.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
  explicit RatioReporter(const std::string &format) : console_(format == "console") {
    if (format == "json")
      inner_ = std::make_unique<benchmark::JSONReporter>();
    else if (format == "csv") {
      // Deprecated in Google Benchmark, still what --benchmark_format=csv asks for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      inner_ = std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    } else
      inner_ = std::make_unique<benchmark::ConsoleReporter>(isatty(STDOUT_FILENO)
                                                                ? benchmark::ConsoleReporter::OO_Defaults
                                                                : benchmark::ConsoleReporter::OO_None);
    inner_->SetOutputStream(&std::cout);
    inner_->SetErrorStream(&std::cerr);
  }

  bool ReportContext(const Context &context) override {
    const bool ok = inner_->ReportContext(context);
    // The processor's model: the figures mean little without it.
    std::fprintf(console_ ? stdout : stderr, "Processor: %s\n", ProcessorModel().c_str());
    std::fflush(console_ ? stdout : stderr);
    return ok;
  }

  void ReportRuns(const std::vector<Run> &runs) override {
    inner_->ReportRuns(runs);
    // With repetitions, the medians stand for the case: a shared machine's
    // noise pulls means, not medians.
    for (const Run &run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == kFastest)
        fastest_[name] = run.GetAdjustedRealTime();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      if (run.run_type == Run::RT_Iteration && nanoseconds_.count(name) && run.repetitions > 1) continue;
      nanoseconds_[name] = run.GetAdjustedRealTime();
      const auto items = run.counters.find("items_per_second");
      if (items != run.counters.end()) throughput_[name] = items->second;
    }
  }

  void Finalize() override {
    inner_->Finalize();
    std::cout.flush();
    std::FILE *out = console_ ? stdout : stderr;
    std::fprintf(out, "\nRatios (time per sample; lower is cheaper)%s\n",
                 fastest_.empty() ? "" : ": of medians, and of the fastest repetitions");
    const struct {
      const char *what;
      const char *against;
    } ratios[] = {
        {"Output / plain peer", kPeerPlain},
        {"Output / Cook-Torrance peer", kPeerCookTorrance},
        {"Output / Snell peer", kPeerSnell},
        {"Output / Schlick peer", kPeerSchlick},
        {"Output / throughput floor", kThroughputFloor},
        {"Output / latency floor", kLatencyFloor},
        {"Output / inlined", kInlined},
        {"Output / the call and the records alone", kRecordsOnly},
        {"Output / the arithmetic alone", kArithmeticAlone},
    };
    for (const auto &ratio : ratios) Ratio(out, ratio.what, kThroughTheModule, ratio.against);
    std::map<int, double> scaling; // samples per second by threads
    for (const auto &[name, per_second] : throughput_) {
      const size_t at = name.find("/threads:");
      if (name.rfind(kSharedNode, 0) == 0 && at != std::string::npos)
        scaling[std::atoi(name.c_str() + at + 9)] = per_second;
    }
    const auto one = scaling.find(1);
    for (const auto &[threads, per_second] : scaling)
      if (one != scaling.end())
        std::fprintf(out, "  scaling on %2d threads: %.3g samples/s, efficiency %.2f\n", threads, per_second,
                     per_second / (one->second * threads));
  }

private:
  static double Find(const std::map<std::string, double> &times, const std::string &prefix) {
    for (const auto &[name, ns] : times)
      if (name.rfind(prefix, 0) == 0) return ns;
    return 0.0;
  }
  // a / b of medians, and of the fastest repetitions where there were any.
  void Ratio(std::FILE *out, const char *what, const char *a, const char *b) const {
    const double median_a = Find(nanoseconds_, a), median_b = Find(nanoseconds_, b);
    if (!(median_a > 0.0 && median_b > 0.0)) return;
    std::fprintf(out, "  %-40s %6.2f", what, median_a / median_b);
    const double fastest_a = Find(fastest_, a), fastest_b = Find(fastest_, b);
    if (fastest_a > 0.0 && fastest_b > 0.0) std::fprintf(out, "   fastest %6.2f", fastest_a / fastest_b);
    std::fprintf(out, "\n");
  }

  std::unique_ptr<benchmark::BenchmarkReporter> inner_;
  bool console_;
  std::map<std::string, double> nanoseconds_; // medians, or the one run
  std::map<std::string, double> fastest_;     // the fastest repetition, with repetitions
  std::map<std::string, double> throughput_;
};

// The --benchmark_format the command line asks for, console by default.
std::string FormatAskedFor(int argc, char **argv) {
  const std::string flag = "--benchmark_format=";
  std::string format = "console";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], flag.c_str(), flag.size()) == 0) format = argv[i] + flag.size();
  return format;
}

// N Output calls and nothing else: what callgrind counts per sample. The
// samples are made before it.
__attribute__((noinline)) float RunOutputLoop(const ShaderNode &node, const BenchSamples &samples,
                                              long count) {
  float sum = 0.0f;
  for (long i = 0; i < count; ++i) sum += node.Output(samples.Channel(static_cast<size_t>(i))).x;
  return sum;
}

} // namespace

// Which cases a run registers: every one, or one of scripts/bench's two
// runs' sets.
enum class CaseSet {
  All,
  OneCore,  // the cases of one thread, run pinned to one core
  AllCores, // the shared node on one to all cores, and the render: run on all of them
};

// The --cases=SET of the command line, taken out of it; nothing, having said
// why, for a set of no such name.
std::optional<CaseSet> TakeCaseSet(int &argc, char **argv) {
  const std::string flag = "--cases=";
  CaseSet set = CaseSet::All;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], flag.c_str(), flag.size()) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const std::string name = argv[i] + flag.size();
    if (name == "one-core")
      set = CaseSet::OneCore;
    else if (name == "all-cores")
      set = CaseSet::AllCores;
    else {
      std::fprintf(stderr, "orvane-bench: unknown --cases '%s' (one-core or all-cores)\n", name.c_str());
      return std::nullopt;
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return set;
}

void RegisterOneCore() {
  // The cases of one sample, each with its fastest repetition beside the
  // mean, median and deviation.
  const struct {
    const char *name;
    void (*run)(benchmark::State &);
  } one_sample[] = {
      {kThroughTheModule, BM_OutputThroughTheModule},
      {kInlined, BM_OutputInlined},
      {kRecordsOnly, BM_RecordsOnly},
      {kArithmeticAlone, BM_ArithmeticAlone},
      {kPeerPlain, BM_PeerPlain},
      {kPeerCookTorrance, BM_PeerCookTorrance},
      {kPeerSnell, BM_PeerSnell},
      {kPeerSchlick, BM_PeerSchlick},
      {kThroughputFloor, BM_FloorOfTheArithmetic},
      {kLatencyFloor, BM_LatencyFloor},
  };
  for (const auto &c : one_sample)
    benchmark::RegisterBenchmark(c.name, c.run)->ComputeStatistics(kFastest, FastestOf);
  benchmark::RegisterBenchmark("Module/load_and_register", BM_LoadAndRegister)->Unit(benchmark::kMicrosecond);
}

void RegisterAllCores() {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  auto *shared = benchmark::RegisterBenchmark(kSharedNode, BM_OutputThroughTheModule);
  for (int threads = 1; threads < cores; threads *= 2) shared->Threads(threads);
  shared->Threads(cores)->UseRealTime();
  benchmark::RegisterBenchmark("Preview/render_256x160x4", BM_PreviewRender)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

void Register(CaseSet set) {
  if (set != CaseSet::AllCores) RegisterOneCore();
  if (set != CaseSet::OneCore) RegisterAllCores();
}

int CountSamples(long count) {
  const BenchSamples &samples = Samples();
  const float sum = RunOutputLoop(*Shared().node, samples, count);
  std::printf("%ld samples, sum of greys %.9g\n", count, static_cast<double>(sum));
  return 0;
}

} // namespace orvane::bench

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--count-samples") == 0)
    return orvane::bench::CountSamples(std::atol(argv[2]));
  const std::optional<orvane::bench::CaseSet> set = orvane::bench::TakeCaseSet(argc, argv);
  if (!set) return 2;
  orvane::bench::Register(*set);
  const std::string format = orvane::bench::FormatAskedFor(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  orvane::bench::RatioReporter reporter(format);
  // A filter that leaves no case is a command line that cannot be run.
  const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return ran == 0 ? 2 : 0;
}
