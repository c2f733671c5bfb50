/*
 * Maps between formats and their names, and settles the one to write: FormatOf weighs the --format
 * text against the path's extension and answers with a name, which FormatNamed turns into an
 * OutputFormat if the list given holds it.
 */
#include "cli/output_format.h"

#include "cli/usage_error.h"
#include "cli/word_list.h"
#include "support/ascii_case.h"
#include "support/output_file.h"
#include "support/quote.h"

namespace orvane {

namespace {

std::vector<std::string> FormatNames(const std::vector<OutputFormat> &formats) {
  std::vector<std::string> names;
  for (const OutputFormat format : formats) names.push_back(FormatName(format));
  return names;
}

// The extension of a file's name, lowercase; "" when it has none.
std::string Extension(const std::string &path) {
  const size_t dot = path.find_last_of('.'), slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "out.d/curve" has its dot at 3 and its slash
  // at 5, so no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return AsciiLower(path.substr(dot + 1));
}

} // namespace

const char *FormatName(OutputFormat format) {
  static const char *const names[] = {"svg", "png", "csv"}; // in the order of OutputFormat
  return names[static_cast<size_t>(format)];
}

std::string FormatChoices(const std::vector<OutputFormat> &formats) {
  return Joined(FormatNames(formats), "|", "|");
}

std::string FileChoices(const std::vector<OutputFormat> &formats) {
  // The first FILE. is written here, the others come with the separators.
  return "FILE." + Joined(FormatNames(formats), "|FILE.", "|FILE.");
}

std::string FormatsInWords(const std::vector<OutputFormat> &formats) {
  std::vector<std::string> names;
  for (const OutputFormat format : formats) names.push_back(AsciiUpper(FormatName(format)));
  return Joined(names, ", ", " or ");
}

std::optional<OutputFormat> FormatNamed(const std::string &name, const std::vector<OutputFormat> &formats) {
  for (const OutputFormat format : formats)
    if (name == FormatName(format)) return format;
  return std::nullopt;
}

std::string FormatOf(const std::string &path, const std::string &given, const char *fallback) {
  const std::string format = AsciiLower(given);
  const std::string extension = path == kStandardOutputPath ? "" : Extension(path);
  // Without a slash, npos + 1 wraps to 0, and the whole path is the name.
  const std::string name = Quote(path.substr(path.find_last_of("/\\") + 1));
  if (!format.empty()) {
    // Only a known extension can contradict: "a.png" with "svg" throws, "a.txt" with "svg" gives
    // "svg".
    if (FormatNamed(extension, kCurveFormats) && extension != format)
      throw UsageError("the name " + name + " says " + AsciiUpper(extension) + " and --format says " +
                       Quote(given) + "; give one of them");
    return format;
  }
  // Returned even when no format has that name: "a.txt" gives "txt", for FormatNamed to find or
  // not.
  if (!extension.empty()) return extension;
  if (fallback != nullptr) return fallback;
  throw UsageError("cannot tell the format of " + name + " from its name; give --format");
}

} // namespace orvane
