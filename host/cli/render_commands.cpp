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
    if (!scene) throw UsageError("unknown scene " + Quote(*name) + " (row or inside)");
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
  const std::optional<std::string> output = args.Value("-o");
  if (!output) throw UsageError("preview needs -o FILE.png");
  line.output = *output;
  return line;
}

struct CurveCommandLine {
  std::vector<float> iors = DefaultCurveIors();
  bool csv = false;
  std::string output;
};

CurveCommandLine ParseCurve(const CommandLine &args) {
  CurveCommandLine line;
  if (const auto list = args.Value("--ior")) line.iors = IndexListArgument(*list, "--ior");
  line.csv = args.Flag("--csv");
  const std::optional<std::string> output = args.Value("-o");
  if (line.csv && output) throw UsageError("--csv prints the table; it takes no -o");
  if (!line.csv && !output) throw UsageError("curve needs -o FILE.png or FILE.svg, or --csv");
  if (output) line.output = *output;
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
  if (!line.csv) RefuseOutputOntoPlugin(line.output, module.path(), module.folder());
  const CurveTable table = SampleCurves(module, line.iors);
  if (line.csv)
    WriteStandardOutput(CurveCsv(table));
  else
    WriteCurvePlot(table, line.output);
}

} // namespace orvane
