// orvane-host curve: the first shader's reflectance over the angles of
// incidence, as an SVG or PNG plot or a CSV table.
#include <string>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/ior_warning.h"
#include "cli/output_format.h"
#include "cli/terminal.h"
#include "cli/usage_error.h"
#include "process/exit_status.h"
#include "render/curve.h"
#include "render/curve_layout.h"
#include "runtime/module.h"
#include "support/numbers.h"
#include "support/output_file.h"
#include "support/quote.h"

namespace orvane {

namespace {

std::string CommaSeparated(const std::vector<float> &values) {
  std::string text;
  for (const float value : values) text += (text.empty() ? "" : ",") + FormatFloat(value);
  return text;
}

// The options are checked before any module is loaded, so that a bad
// command line fails at once; the format written is settled here.
void CheckCurve(Arguments &arguments) {
  CurveArguments &curve = arguments.curve;
  // -o is required without --csv (the parser holds that): --csv alone
  // writes to standard output.
  if (curve.output.empty()) curve.output = kStandardOutputPath;
  const std::string name = FormatOf(curve.output, curve.format,
                                    curve.csv                             ? "csv"
                                    : curve.output == kStandardOutputPath ? "svg"
                                                                          : nullptr);
  const std::optional<OutputFormat> format = FormatNamed(name, kCurveFormats);
  if (!format) throw UsageError("curve writes " + FormatsInWords(kCurveFormats) + ", not " + Quote(name));
  if (curve.csv && *format != OutputFormat::Csv) throw UsageError("--csv writes CSV, not " + Quote(name));
  // A table has no size: --size would be dropped unseen.
  if (*format == OutputFormat::Csv && curve.size) throw UsageError("--size sizes a plot; CSV is a table");
  // Past that many, two curves of a plot would look alike; a table takes any.
  if (*format != OutputFormat::Csv && curve.iors.size() > curve_layout::kMostCurves)
    throw UsageError("a plot shows at most " + std::to_string(curve_layout::kMostCurves) + " curves, not " +
                     std::to_string(curve.iors.size()) + "; --csv takes any number");
  if (*format == OutputFormat::Png) RefuseTerminalOutput(curve.output);
  curve.written = *format;
}

// Samples the curves and writes them as the format settled.
int Curve(Module &module, const Arguments &arguments) {
  const CurveArguments &line = arguments.curve;
  WarnOfIorsOutsideLimits(module.FirstShader(), line.iors);
  RefuseOutputOntoPlugin(line.output, module.path(), module.folder());
  CheckOutputFile(line.output);
  const CurveTable table = SampleCurves(module, line.iors);
  switch (line.written) {
  case OutputFormat::Csv: WriteOutputFile(line.output, CurveCsv(table)); break;
  case OutputFormat::Svg: WriteCurveSvg(table, line.size.value_or(CurveSize{}), line.output); break;
  case OutputFormat::Png: WriteCurvePng(table, line.size.value_or(CurveSize{}), line.output); break;
  }
  return StatusCode(ExitStatus::Done);
}

} // namespace

const Command &CurveCommand() {
  static const CurveSize plot;
  static const Command command = {
      "curve",
      "(-o FILE | --csv) [OPTIONS]",
      "Plots the reflectance against the angle of incidence.",
      {Iors("--ior", "one curve per index, comma-separated", CommaSeparated(DefaultArguments().curve.iors),
            [](auto &a) { return &a.curve.iors; }),
       Flag("--csv", "the table as CSV instead of a plot, on standard output without -o",
            [](auto &a) { return &a.curve.csv; }),
       Path("-o,--output", FileChoices(kCurveFormats), "the plot or table to write; - for standard output",
            "", [](auto &a) { return &a.curve.output; })
           .Required("--csv"),
       Text("--format", FormatChoices(kCurveFormats), "the file's format", "from the file's name; svg for -",
            [](auto &a) { return &a.curve.format; }),
       Size("--size", kMostPreviewSide,
            "the plot's size, in pixels (PNG) or points (SVG); the plot is scaled to fit",
            std::to_string(plot.width) + "x" + std::to_string(plot.height),
            [](auto &a) { return &a.curve.size; })},
      CheckCurve,
      OnModule(Curve),
  };
  return command;
}

} // namespace orvane
