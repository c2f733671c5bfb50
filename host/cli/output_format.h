// The formats the picture commands write, by the names --format and a file's
// extension give them, and how a command settles the one it writes.
#ifndef ORVANE_HOST_CLI_OUTPUT_FORMAT_H
#define ORVANE_HOST_CLI_OUTPUT_FORMAT_H

#include <optional>
#include <string>
#include <vector>

namespace orvane {

enum class OutputFormat { Svg, Png, Csv };
const char *FormatName(OutputFormat format); // "svg", "png", "csv"
inline const std::vector<OutputFormat> kPreviewFormats = {OutputFormat::Png};
inline const std::vector<OutputFormat> kCurveFormats = {OutputFormat::Svg, OutputFormat::Png,
                                                        OutputFormat::Csv};

// As an option's help shows them: "svg|png|csv" for --format, and
// "FILE.svg|FILE.png|FILE.csv" for -o.
std::string FormatChoices(const std::vector<OutputFormat> &formats);
std::string FileChoices(const std::vector<OutputFormat> &formats);
// As a sentence names them: "SVG, PNG or CSV".
std::string FormatsInWords(const std::vector<OutputFormat> &formats);

// The format of formats called name, lowercase; none when none is.
std::optional<OutputFormat> FormatNamed(const std::string &name, const std::vector<OutputFormat> &formats);

// The format of a file to write, lowercase: --format where given, in any
// case as an extension is, else the extension of its name, else fallback;
// UsageError when none of them says, or when --format and a name of a known
// format disagree.
std::string FormatOf(const std::string &path, const std::string &given, const char *fallback);

} // namespace orvane

#endif
