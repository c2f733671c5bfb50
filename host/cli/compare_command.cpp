// orvane-host compare: one seeded set of samples through two modules, the
// host loads both (the Linux module and the macOS one, or a build before and
// after a change), and their colours compared bit for bit, or within a
// tolerance in units in the last place.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/arguments.h"
#include "cli/colour_tolerance.h"
#include "cli/command_table.h"
#include "cli/hosted_module.h"
#include "cli/sample_file.h"
#include "cli/usage_error.h"
#include "loader/module_kind.h"
#include "process/crash_report.h"
#include "process/exit_status.h"
#include "samples/sample_generator.h"
#include "shader/fresnel_shader.h"
#include "support/bits.h"
#include "support/colour_text.h"
#include "support/file_path.h"
#include "support/numbers.h"
#include "support/quote.h"

namespace orvane {

namespace {

// The most differing samples the command lists.
constexpr size_t kListedDifferences = 10;

// The options that name the second module.
constexpr ModuleOptionNames kSecondModuleOptions{"--other-plugin", "--other-module"};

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

// path as the user would type it in working, the working folder: from
// there when it lies inside it, else whole. Compared as text, as both were
// made absolute from the same working folder (AbsolutePath).
std::string FromWorkingFolder(const std::string &path, const std::filesystem::path &working) {
  if (working.empty() || working == working.root_path()) return path;
  const std::string folder = working.string();
  if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0) return path;
  const char after = path[folder.size()];
  const bool separated =
      after == '/' || (after == '\\' && std::filesystem::path::preferred_separator == '\\');
  return separated ? path.substr(folder.size() + 1) : path;
}

// How the lines name a module: its path, quoted and escaped (it holds the
// user's folder names), and its platform: "'build/orvane/orvane.so' (Linux
// x86-64)".
struct ModuleName {
  std::string path; // the path alone, quoted, for the lines of its end
  std::string full; // the path and the platform
};

ModuleName NameOf(const std::string &path, const std::filesystem::path &working) {
  const std::string quoted = "'" + Escaped(FromWorkingFolder(path, working)) + "'";
  const std::optional<ModuleKind> kind = KindOfModule(path);
  return {quoted, kind ? quoted + " (" + kind->platform + ")" : quoted};
}

// The working folder as it is before any module loads (and may move it);
// empty when it cannot be found, and paths are then shown whole.
std::filesystem::path WorkingFolder() {
  std::error_code error;
  std::filesystem::path working = std::filesystem::current_path(error);
  return error ? std::filesystem::path() : working;
}

// The most samples compare takes, from a file as from --count.
constexpr int32_t kMostComparedSamples = 1000000;

void CheckCompare(Arguments &arguments) {
  if (arguments.compare.folder.empty() && arguments.compare.module.empty())
    throw UsageError("compare needs a second module: --other-plugin DIR, --other-module FILE or both");
  for (const char *seeded : {"--seed", "--count"})
    if (!arguments.compare.samples.empty() &&
        std::find(arguments.given.begin(), arguments.given.end(), seeded) != arguments.given.end())
      throw UsageError(std::string("--samples gives the samples; ") + seeded + " is for the seeded set");
}

// The samples compared: those of the --samples file, else the edge cases and
// the seeded random ones.
std::vector<SampleLine> ComparedSamples(const CompareArguments &options) {
  if (!options.samples.empty()) return ReadSampleFile(options.samples, kMostComparedSamples);
  return SeededSamples(options.seed, static_cast<size_t>(options.count));
}

// A module file given for the second folder is answered with the folder
// and the file apart, in the second module's own options.
void RefuseSecondFolderAsFile(const CompareArguments &options) {
  std::error_code error;
  if (!options.folder.empty() && std::filesystem::is_regular_file(FilePath(options.folder), error))
    throw UsageError("--other-plugin " + Escaped(options.folder) +
                     " is a file: " + GiveFolderAndName(FilePath(options.folder), kSecondModuleOptions));
}

// The second module of the command line: in --other-plugin's folder, else
// the first one's, and --other-module's file of it.
HostedModule SecondModule(const Arguments &arguments) {
  HostOptions host = arguments.host;
  host.module = arguments.compare.module;
  const std::string &folder = arguments.compare.folder.empty() ? arguments.folder : arguments.compare.folder;
  return HostedModule(folder, host, kSecondModuleOptions);
}

// A differing sample's line: the samples line, then each module's colour
// with its name, their bits where their texts are alike (NaNs of other
// payloads), and how far apart they lie.
std::string DifferenceLine(const SampleLine &sample, const OrvVector &a, const ModuleName &first,
                           const OrvVector &b, const ModuleName &second) {
  const bool alike = ColourText(a) == ColourText(b);
  const std::string shown_a = alike ? ColourBitsText(a) : ColourText(a);
  const std::string shown_b = alike ? ColourBitsText(b) : ColourText(b);
  return "'" + SampleLineText(sample) + "': " + shown_a + " from " + first.full + ", " + shown_b + " from " +
         second.full + ColoursApart(a, b);
}

// The samples whose colours differ: beyond the tolerance, or within it
// but with other bits.
struct Differences {
  size_t beyond = 0;
  size_t not_same = 0;
};

// Prints the lines of the first kListedDifferences samples beyond the
// tolerance, and answers how many differ.
Differences PrintDifferences(const std::vector<SampleLine> &samples, const std::vector<OrvVector> &ours,
                             const ModuleName &first, const std::vector<OrvVector> &theirs,
                             const ModuleName &second, uint32_t units) {
  Differences found;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (SameBits(ours[i], theirs[i])) continue;
    if (ColoursMatch(ours[i], theirs[i], units)) {
      ++found.not_same;
      continue;
    }
    if (++found.beyond <= kListedDifferences)
      std::printf("%s\n", DifferenceLine(samples[i], ours[i], first, theirs[i], second).c_str());
  }
  return found;
}

// The verdict line: how many samples, what tolerance held or did not, and
// between which modules.
std::string Summary(size_t samples, const Differences &found, const ModuleName &first,
                    const ModuleName &second, uint32_t units) {
  const std::string between = " between " + first.full + " and " + second.full;
  const std::string count = std::to_string(samples);
  if (found.beyond == 0) {
    if (units == 0) return count + " samples, bit-identical" + between;
    return count + " samples " + ToleranceWords(units) + between + " (" +
           (found.not_same == 0 ? "all bit-identical"
                                : std::to_string(found.not_same) + " not bit-identical") +
           ")";
  }
  return "compare: " + std::to_string(found.beyond) + " of " + count + " samples differ" +
         (units == 0 ? "" : " by more than " + UnitsInTheLastPlace(units)) + between +
         (found.beyond > kListedDifferences ? " (the first " + std::to_string(kListedDifferences) + " shown)"
                                            : "");
}

// Prints the differing samples' lines and the verdict line. Answers the exit
// status: Done when every colour matches within the tolerance, CheckFailed
// when any does not, Unusable when a module left faults or allocations
// behind.
int Compare(const Arguments &arguments) {
  const CompareArguments &options = arguments.compare;
  RefuseSecondFolderAsFile(options);
  HostedModule first(arguments.folder, arguments.host);
  HostedModule second = SecondModule(arguments);
  std::error_code error;
  if (std::filesystem::equivalent(first.path(), second.path(), error))
    throw UsageError("both modules are the file " + Escaped(first.path()) + "; name a second one");
  const std::filesystem::path working = WorkingFolder();
  const ModuleName first_name = NameOf(first.path(), working), second_name = NameOf(second.path(), working);
  const std::vector<SampleLine> samples = ComparedSamples(options);

  InstallCrashReport(arguments.program);
  first.LoadAndStart();
  second.LoadAndStart();
  first.Doing("the compare command");
  const std::vector<OrvVector> ours = Colours(first.module(), samples);
  second.Doing("the compare command");
  const std::vector<OrvVector> theirs = Colours(second.module(), samples);
  const Differences found = PrintDifferences(samples, ours, first_name, theirs, second_name, options.ulp);

  // Both modules end, whatever the first one's end says.
  const bool first_clean = first.End(first_name.path);
  const bool second_clean = second.End(second_name.path);
  std::printf("%s\n", Summary(samples.size(), found, first_name, second_name, options.ulp).c_str());
  if (!first_clean || !second_clean) return StatusCode(ExitStatus::Unusable);
  return StatusCode(found.beyond == 0 ? ExitStatus::Done : ExitStatus::CheckFailed);
}

} // namespace

const Command &CompareCommand() {
  static const CompareArguments &defaults = DefaultArguments().compare;
  static const Command command = {
      "compare",
      "(--other-plugin DIR | --other-module FILE) [OPTIONS]",
      "Runs one seeded set of samples (or the samples lines of a file) through two modules, the one --plugin "
      "and --module name and a "
      "second, and compares their colours bit for bit, or within --ulp units in the last place.",
      {Path("--other-plugin", "DIR", "the second module's plug-in folder", "the first module's",
            [](auto &a) { return &a.compare.folder; }),
       Text("--other-module", "FILE", "the second module's file of its folder", "the one for this platform",
            [](auto &a) { return &a.compare.module; }),
       Integer("--seed", "N", 0, INT32_MAX, "the seed of the random samples", std::to_string(defaults.seed),
               [](auto &a) { return &a.compare.seed; }),
       Integer("--count", "N", 0, kMostComparedSamples,
               "random samples beside the edge cases, each with its own index and invert switch",
               std::to_string(defaults.count), [](auto &a) { return &a.compare.count; }),
       Integer("--ulp", "N", 0, INT32_MAX,
               "how many units in the last place two components may lie apart; 0: bit for bit. Above 0 a "
               "NaN matches any NaN, whatever its payload and sign, an infinity only itself, and zeros of "
               "both signs each other",
               std::to_string(defaults.ulp), [](auto &a) { return &a.compare.ulp; }),
       Path("--samples", "FILE",
            "compare the samples lines of FILE instead, as samples reads them (validate --save-failures "
            "writes such a file); - for standard input",
            "the seeded set", [](auto &a) { return &a.compare.samples; })},
      CheckCompare,
      ByItself(Compare),
      "Prints the first differing samples lines, each with both colours, the modules' paths and platforms "
      "and how far apart they lie (their bits where their texts are alike, as NaNs' are), then 'N samples, "
      "bit-identical between A and B' (or 'within U units in the last place'), or how many differed "
      "(exit status " +
          StatusText(ExitStatus::CheckFailed) + ")."};
  return command;
}

} // namespace orvane
