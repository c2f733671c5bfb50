#include "cli/render_commands.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "cli/arguments.h"
#include "process/standard_descriptors.h"
#include "render/curve.h"
#include "render/curve_layout.h"
#include "render/preview.h"
#include "support/ascii_case.h"
#include "support/output_file.h"
#include "support/quote.h"

namespace orvane {

namespace {

// "SVG, PNG or CSV".
std::string FormatsInWords(const std::vector<OutputFormat> &formats) {
  std::string text;
  for (size_t i = 0; i < formats.size(); ++i)
    text += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + AsciiUpper(FormatName(formats[i]));
  return text;
}

std::optional<OutputFormat> FormatNamed(const std::string &name, const std::vector<OutputFormat> &formats) {
  for (const OutputFormat format : formats)
    if (name == FormatName(format)) return format;
  return std::nullopt;
}

// The extension of a file's name, lowercase; "" when it has none.
std::string Extension(const std::string &path) {
  const size_t dot = path.find_last_of('.'), slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return AsciiLower(path.substr(dot + 1));
}

// The format of a file to write, lowercase: --format where given, in any
// case as an extension is, else the extension of its name, else fallback;
// UsageError when none of them says, or when --format and a name of a known
// format disagree.
std::string FormatOf(const std::string &path, const std::string &given, const char *fallback) {
  const std::string format = AsciiLower(given);
  const std::string extension = path == kStandardOutputPath ? "" : Extension(path);
  const std::string name = Quote(path.substr(path.find_last_of("/\\") + 1));
  if (!format.empty()) {
    if (FormatNamed(extension, kCurveFormats) && extension != format)
      throw UsageError("the name " + name + " says " + AsciiUpper(extension) + " and --format says " +
                       Quote(given) + "; give one of them");
    return format;
  }
  if (!extension.empty()) return extension;
  if (fallback != nullptr) return fallback;
  throw UsageError("cannot tell the format of " + name + " from its name; give --format");
}

// A picture is not written onto a terminal, whether "-" or a name of a
// descriptor of this process (/dev/stdout, /dev/fd/2) leads there, or the
// terminal's own device (/dev/tty).
void RefuseTerminalOutput(const std::string &path) {
  const std::optional<int> descriptor = OutputDescriptor(path);
  if (descriptor ? !OnTerminal(*descriptor) : !NamesTerminal(path)) return;
  if (descriptor == 1) throw UsageError("standard output is a terminal; redirect it or give -o FILE");
  throw UsageError(Quote(path) + " is a terminal; give -o FILE");
}

} // namespace

void CheckPreviewArguments(const PreviewArguments &arguments) {
  const PreviewOptions &o = arguments.options;
  // The camera inside a sphere sees one sphere: a second index would be
  // dropped unseen.
  if (o.scene == PreviewScene::Inside && o.iors.size() > 1)
    throw UsageError("--scene inside shows one sphere; give --ior one index, not " +
                     std::to_string(o.iors.size()));
  if (const auto problem = PreviewSizeProblem(o)) throw UsageError("--size " + *problem);
  if (!FormatNamed(FormatOf(arguments.output, arguments.format, "png"), kPreviewFormats))
    throw UsageError("preview writes " + FormatsInWords(kPreviewFormats));
  RefuseTerminalOutput(arguments.output);
}

void CheckCurveArguments(CurveArguments &arguments) {
  // -o is required without --csv (the parser holds that): --csv alone
  // writes to standard output.
  if (arguments.output.empty()) arguments.output = kStandardOutputPath;
  const std::string name = FormatOf(arguments.output, arguments.format,
                                    arguments.csv                             ? "csv"
                                    : arguments.output == kStandardOutputPath ? "svg"
                                                                              : nullptr);
  const std::optional<OutputFormat> format = FormatNamed(name, kCurveFormats);
  if (!format) throw UsageError("curve writes " + FormatsInWords(kCurveFormats) + ", not " + Quote(name));
  if (arguments.csv && *format != OutputFormat::Csv) throw UsageError("--csv writes CSV, not " + Quote(name));
  // A table has no size: --size would be dropped unseen.
  if (*format == OutputFormat::Csv && arguments.size) throw UsageError("--size sizes a plot; CSV is a table");
  // Past that many, two curves of a plot would look alike; a table takes any.
  if (*format != OutputFormat::Csv && arguments.iors.size() > curve_layout::kMostCurves)
    throw UsageError("a plot shows at most " + std::to_string(curve_layout::kMostCurves) + " curves, not " +
                     std::to_string(arguments.iors.size()) + "; --csv takes any number");
  if (*format == OutputFormat::Png) RefuseTerminalOutput(arguments.output);
  arguments.written = *format;
}

void PreviewCommand(Module &module, const PreviewArguments &arguments) {
  PreviewArguments line = arguments;
  WarnOfIorsOutsideLimits(module.FirstShader(), line.options.iors);
  // Found out before a long render starts; the target itself is left as it is.
  RefuseOutputOntoPlugin(line.output, module.path(), module.folder());
  CheckOutputFile(line.output);
  // On a terminal the share done is one line, rewritten in place; elsewhere
  // (a log, a pipe) a whole line every few seconds.
  const bool terminal = OnTerminal(2);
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

void CurveCommand(Module &module, const CurveArguments &line) {
  WarnOfIorsOutsideLimits(module.FirstShader(), line.iors);
  RefuseOutputOntoPlugin(line.output, module.path(), module.folder());
  CheckOutputFile(line.output);
  const CurveTable table = SampleCurves(module, line.iors);
  switch (line.written) {
  case OutputFormat::Csv: WriteOutputFile(line.output, CurveCsv(table)); break;
  case OutputFormat::Svg: WriteCurveSvg(table, line.size.value_or(CurveSize{}), line.output); break;
  case OutputFormat::Png: WriteCurvePng(table, line.size.value_or(CurveSize{}), line.output); break;
  }
}

} // namespace orvane
