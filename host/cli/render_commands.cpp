#include "cli/render_commands.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>

#include "cli/arguments.h"
#include "render/curve.h"
#include "render/curve_layout.h"
#include "render/preview.h"
#include "support/output_file.h"
#include "support/quote.h"

namespace orvane {

namespace {

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

constexpr const char *kOutput = "-o,--output";

enum class OutputFormat { Png, Svg, Csv };

// The format of a file to write: --format where given, else the extension
// of its name, else fallback (a command's only format), lowercase.
std::string FormatName(const CommandLine &args, const std::string &path, const char *fallback) {
  if (const auto format = args.Value("--format")) return *format;
  std::string name;
  const size_t dot = path.find_last_of('.'), slash = path.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name = path.substr(dot + 1);
  for (char &c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (name.empty() && fallback != nullptr) name = fallback;
  if (name.empty())
    throw UsageError("cannot tell the format of " + Quote(path) + " from its name; give --format");
  return name;
}

struct PreviewCommandLine {
  PreviewOptions options;
  std::string output;
  bool quiet = false;
};

PreviewCommandLine ParsePreview(const CommandLine &args) {
  PreviewCommandLine line;
  PreviewOptions &o = line.options;
  if (const auto list = args.Value("--ior")) o.iors = IndexListArgument(*list, "--ior");
  o.invert = args.Flag("--invert");
  o.flip_normals = args.Flag("--flip-normals");
  line.quiet = args.Flag("--quiet");
  if (const auto name = args.Value("--scene")) {
    const std::optional<PreviewScene> scene = SceneNamed(*name);
    if (!scene) {
      std::string names;
      for (const std::string &known : SceneNames()) names += (names.empty() ? "" : " or ") + known;
      throw UsageError("unknown scene " + Quote(*name) + " (" + names + ")");
    }
    o.scene = *scene;
  }
  if (const auto size = args.Value("--size")) {
    const size_t x = size->find('x');
    if (x == std::string::npos) throw UsageError("--size expects WxH, found " + Quote(*size));
    o.width = IntegerArgument(size->substr(0, x), "--size width", 1, 16384);
    o.height = IntegerArgument(size->substr(x + 1), "--size height", 1, 16384);
  }
  if (const auto samples = args.Value("--samples"))
    o.samples = IntegerArgument(*samples, "--samples", 1, 4096);
  if (const auto threads = args.Value("--threads"))
    o.threads = IntegerArgument(*threads, "--threads", 1, 1024);
  // The camera inside a sphere sees one sphere: a second index would be
  // dropped unseen.
  if (o.scene == PreviewScene::Inside && o.iors.size() > 1)
    throw UsageError("--scene inside shows one sphere; give --ior one index, not " +
                     std::to_string(o.iors.size()));
  if (const auto problem = PreviewSizeProblem(o)) throw UsageError("--size " + *problem);
  const std::optional<std::string> output = args.Value(kOutput);
  if (!output) throw UsageError("preview needs -o FILE.png");
  line.output = *output;
  if (FormatName(args, line.output, "png") != "png") throw UsageError("preview writes PNG");
  return line;
}

struct CurveCommandLine {
  std::vector<float> iors = DefaultCurveIors();
  OutputFormat format = OutputFormat::Csv;
  std::string output = kStandardOutputPath;
};

CurveCommandLine ParseCurve(const CommandLine &args) {
  CurveCommandLine line;
  if (const auto list = args.Value("--ior")) line.iors = IndexListArgument(*list, "--ior");
  const bool csv = args.Flag("--csv");
  const std::optional<std::string> output = args.Value(kOutput);
  if (!csv && !output) throw UsageError("curve needs -o FILE.svg, FILE.png or FILE.csv, or --csv");
  if (output) line.output = *output;
  const std::string name = FormatName(args, line.output, csv ? "csv" : nullptr);
  if (name == "svg")
    line.format = OutputFormat::Svg;
  else if (name == "png")
    line.format = OutputFormat::Png;
  else if (name == "csv")
    line.format = OutputFormat::Csv;
  else
    throw UsageError("curve writes SVG, PNG or CSV, not " + Quote(name));
  if (csv && line.format != OutputFormat::Csv) throw UsageError("--csv writes CSV, not " + Quote(name));
  // Past that many, two curves of a plot would look alike; a table takes any.
  if (line.format != OutputFormat::Csv && line.iors.size() > curve_layout::kMostCurves)
    throw UsageError("a plot shows at most " + std::to_string(curve_layout::kMostCurves) + " curves, not " +
                     std::to_string(line.iors.size()) + "; --csv takes any number");
  return line;
}

} // namespace

void CheckRenderArguments(const CommandLine &line) {
  if (line.command() == "preview")
    ParsePreview(line);
  else
    ParseCurve(line);
}

void PreviewCommand(Module &module, const CommandLine &args) {
  PreviewCommandLine line = ParsePreview(args);
  for (const float ior : line.options.iors) WarnOfIorOutsideLimits(module.FirstShader(), ior);
  // Found out before a long render starts; the target itself is left as it is.
  RefuseOutputOntoPlugin(line.output, module.path(), module.folder());
  CheckOutputFile(line.output);
  // On a terminal the share done is one line, rewritten in place; elsewhere
  // (a log, a pipe) a whole line every few seconds.
  const bool terminal = StandardErrorIsTerminal();
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  bool shown = false;
  if (!line.quiet) {
    line.options.progress = [&](double done) {
      const auto now = std::chrono::steady_clock::now();
      if (now - start < std::chrono::seconds(1)) return;
      if (terminal) {
        std::fprintf(stderr, "\rorvane-host: rendering %s: %3.0f%%", line.output.c_str(), done * 100.0);
      } else {
        if (shown && now - last < std::chrono::seconds(5)) return;
        std::fprintf(stderr, "orvane-host: rendering %s: %.0f%%\n", line.output.c_str(), done * 100.0);
      }
      std::fflush(stderr);
      last = now;
      shown = true;
    };
  }
  const GreyImage image = RenderPreview(module, line.options);
  if (shown)
    std::fprintf(stderr, "%sorvane-host: rendering %s: done\n", terminal ? "\r" : "", line.output.c_str());
  WritePng(line.output, image);
}

void CurveCommand(Module &module, const CommandLine &args) {
  const CurveCommandLine line = ParseCurve(args);
  for (const float ior : line.iors) WarnOfIorOutsideLimits(module.FirstShader(), ior);
  RefuseOutputOntoPlugin(line.output, module.path(), module.folder());
  CheckOutputFile(line.output);
  const CurveTable table = SampleCurves(module, line.iors);
  switch (line.format) {
  case OutputFormat::Csv: WriteOutputFile(line.output, CurveCsv(table)); break;
  case OutputFormat::Svg: WriteCurveSvg(table, line.output); break;
  case OutputFormat::Png: WriteCurvePng(table, line.output); break;
  }
}

} // namespace orvane
