// orvane-host compare: one seeded set of samples through two modules, the
// host loads both (the Linux module and the macOS one, or a build before and
// after a change), and their colours compared bit for bit.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/usage_error.h"
#include "process/crash_report.h"
#include "process/exit_status.h"
#include "runtime/module.h"
#include "samples/sample_generator.h"
#include "shader/fresnel_shader.h"
#include "support/bits.h"
#include "support/numbers.h"
#include "support/quote.h"

namespace orvane {

namespace {

// The most differing samples the command lists.
constexpr size_t kListedDifferences = 10;

// The options that name the second module.
constexpr ModuleOptionNames kSecondModuleOptions{"--other-plugin", "--other-module"};

// One of the two modules: where it is, and the host's copy of it.
struct Compared {
  std::string folder;
  std::string path;
  HostOptions host;
  std::unique_ptr<Module> module;
};

// The colours module gives samples on one node, rendering anew whenever the
// index or the invert switch changes, as samples does.
std::vector<OrvVector> Colours(Module &module, const std::vector<SampleLine> &samples) {
  const RegisteredShader &shader = module.FirstShader();
  const FresnelParameters parameters = FresnelParametersOf(shader);
  const std::shared_ptr<ShaderNode> node = module.NewNode(shader.id);
  SampleRenders renders(*node, parameters);
  std::vector<OrvVector> colours;
  colours.reserve(samples.size());
  for (const SampleLine &sample : samples) colours.push_back(renders.Shade(sample));
  renders.End();
  return colours;
}

// A colour as the line shows it: the grey, or its three components when they
// differ.
std::string ColourText(const OrvVector &c) {
  if (Bits(c.x) == Bits(c.y) && Bits(c.x) == Bits(c.z)) return FormatFloat(c.x);
  return "(" + FormatFloat(c.x) + ", " + FormatFloat(c.y) + ", " + FormatFloat(c.z) + ")";
}

// Loads and starts the module, its crash reported as of it.
void LoadAndStart(Compared &compared) {
  SetCrashContext(compared.path, compared.folder, "its loading");
  compared.module = Module::Load(compared.folder, compared.host);
  SetCrashContext(compared.path, compared.folder, "its start");
  compared.module->StartOrThrow();
}

// Ends the module; whether it ended clean, each fault it left printed.
bool EndClean(Compared &compared) {
  SetCrashContext(compared.path, compared.folder, "its end");
  const std::vector<std::string> diagnostics = compared.module->accounting().diagnostics();
  const std::vector<std::string> left = compared.module->Shutdown();
  const std::string name = Escaped(compared.path);
  for (const std::string &diagnostic : diagnostics)
    std::fprintf(stderr, "orvane-host: %s: %s\n", name.c_str(), Escaped(diagnostic).c_str());
  for (const std::string &leftover : left)
    std::fprintf(stderr, "orvane-host: %s: at unload: %s\n", name.c_str(), Escaped(leftover).c_str());
  return diagnostics.empty() && left.empty();
}

void CheckCompare(Arguments &arguments) {
  if (arguments.compare.folder.empty() && arguments.compare.module.empty())
    throw UsageError("compare needs a second module: --other-plugin DIR, --other-module FILE or both");
}

// Prints "N samples, bit-identical", or the first differing samples lines
// with both colours and how many differed. Answers the exit status: Done
// when every colour has the same bits, CheckFailed when any differs, Unusable
// when a module left diagnostics or allocations behind.
int Compare(const Arguments &arguments) {
  const CompareArguments &options = arguments.compare;
  Compared first{arguments.folder, "", arguments.host, nullptr};
  Compared second{options.folder.empty() ? arguments.folder : options.folder, "", arguments.host, nullptr};
  second.host.module = options.module;
  // A module file given for the second folder is answered with the folder
  // and the file apart, in the second module's own options.
  std::error_code error;
  if (!options.folder.empty() && std::filesystem::is_regular_file(options.folder, error)) {
    const std::filesystem::path file(options.folder);
    throw UsageError("--other-plugin " + Escaped(options.folder) +
                     " is a file: " + GiveFolderAndName(file, kSecondModuleOptions));
  }
  first.path = Module::Locate(first.folder, first.host.module);
  second.path = Module::Locate(second.folder, second.host.module, kSecondModuleOptions);
  if (std::filesystem::equivalent(first.path, second.path, error))
    throw UsageError("both modules are the file " + Escaped(first.path) + "; name a second one");

  std::vector<SampleLine> samples = EdgeCaseSamples();
  const std::vector<SampleLine> random = RandomSamples(options.seed, static_cast<size_t>(options.count));
  samples.insert(samples.end(), random.begin(), random.end());

  InstallCrashReport(arguments.program);
  LoadAndStart(first);
  LoadAndStart(second);
  SetCrashContext(first.path, first.folder, "the compare command");
  const std::vector<OrvVector> ours = Colours(*first.module, samples);
  SetCrashContext(second.path, second.folder, "the compare command");
  const std::vector<OrvVector> theirs = Colours(*second.module, samples);

  size_t differed = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (SameBits(ours[i], theirs[i])) continue;
    if (++differed <= kListedDifferences)
      std::printf("'%s': %s from the first module, %s from the second\n", SampleLineText(samples[i]).c_str(),
                  ColourText(ours[i]).c_str(), ColourText(theirs[i]).c_str());
  }
  // Both modules end, whatever the first one's end says.
  const bool first_clean = EndClean(first);
  const bool second_clean = EndClean(second);
  const bool clean = first_clean && second_clean;
  if (differed == 0)
    std::printf("%s samples, bit-identical\n", std::to_string(samples.size()).c_str());
  else
    std::printf("compare: %s of %s samples differ%s\n", std::to_string(differed).c_str(),
                std::to_string(samples.size()).c_str(),
                differed > kListedDifferences
                    ? (" (the first " + std::to_string(kListedDifferences) + " shown)").c_str()
                    : "");
  if (!clean) return StatusCode(ExitStatus::Unusable);
  return StatusCode(differed == 0 ? ExitStatus::Done : ExitStatus::CheckFailed);
}

} // namespace

const Command &CompareCommand() {
  static const CompareArguments &defaults = DefaultArguments().compare;
  static const Command command = {
      "compare",
      "(--other-plugin DIR | --other-module FILE) [OPTIONS]",
      "Runs one seeded set of samples through two modules, the one --plugin and --module name and a "
      "second, and compares their colours bit for bit.",
      {Path("--other-plugin", "DIR", "the second module's plug-in folder", "the first module's",
            [](auto &a) { return &a.compare.folder; }),
       Text("--other-module", "FILE", "the second module's file of its folder", "the one for this platform",
            [](auto &a) { return &a.compare.module; }),
       Integer("--seed", "N", 0, INT32_MAX, "the seed of the random samples", std::to_string(defaults.seed),
               [](auto &a) { return &a.compare.seed; }),
       Integer("--count", "N", 0, 1000000,
               "random samples beside the edge cases, each with its own index and invert switch",
               std::to_string(defaults.count), [](auto &a) { return &a.compare.count; })},
      CheckCompare,
      ByItself(Compare),
      "Prints 'N samples, bit-identical', or the first differing samples lines with both colours and how "
      "many differed (exit status " +
          StatusText(ExitStatus::CheckFailed) + ")."};
  return command;
}

} // namespace orvane
