/*
 * Turns the texts of options into numbers, vectors and lists, and throws a UsageError that names
 * the option when a text does not fit. Vectors and lists are split at commas first, and numeric
 * parts then go through the same reader as a single number. The rest deals with paths and with
 * indices already converted: output paths are made absolute or tested for being a terminal, and
 * indices outside the shader's limits bring a warning on standard error but are not refused.
 */
#include "cli/arguments.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "shader/fresnel_shader.h"
#include "support/output_file.h"

#include "support/numbers.h"
#include "support/quote.h"

namespace orvane {

namespace {

// The parts between commas, each without the spaces and tabs around it, so
// that "1.6, 2.4" reads as "1.6,2.4".
std::vector<std::string> SplitCommas(const std::string &text) {
  const auto trimmed = [](const std::string &part) {
    const size_t first = part.find_first_not_of(" \t");
    // A part of nothing but blanks becomes an empty string here, since substr would throw
    // std::out_of_range if started at npos.
    return first == std::string::npos ? std::string()
                                      : part.substr(first, part.find_last_not_of(" \t") + 1 - first);
  };
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // After the last comma the count is larger than what is left, and substr stops at the end of
    // the text. Empty parts are kept: "1,,2" gives three parts and an empty text gives one, so
    // callers must refuse them.
    parts.push_back(trimmed(text.substr(start, comma - start)));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

} // namespace

double NumberArgument(const std::string &text, const std::string &option) {
  const std::optional<double> value = ParseDouble(text);
  if (!value) throw UsageError(option + " " + Quote(text) + " is not a number");
  return *value;
}

int32_t IntegerArgument(const std::string &text, const std::string &option, int32_t min, int32_t max) {
  const IntegerText parsed = ParseInteger(text);
  // The 32-bit range is tested before the option's own, so 2147483648 is reported as no 32-bit
  // integer whatever min and max are, and the cast at the end cannot change the value.
  if (parsed.kind != IntegerText::Kind::Integer || parsed.value < INT32_MIN || parsed.value > INT32_MAX)
    throw UsageError(option + " " + Quote(text) + " is not a 32-bit integer");
  if (parsed.value < min || parsed.value > max)
    throw UsageError(option + " " + Abbreviate(text) + " is not between " + std::to_string(min) + " and " +
                     std::to_string(max));
  return static_cast<int32_t>(parsed.value);
}

OrvLVector VectorArgument(const std::string &text, const std::string &option) {
  const std::vector<std::string> parts = SplitCommas(text);
  // The count alone lets "1,2," through, as its third part is empty; NumberArgument then refuses
  // that part.
  if (parts.size() != 3) throw UsageError(option + " expects X,Y,Z, found " + Quote(text));
  return OrvLVector{NumberArgument(parts[0], option), NumberArgument(parts[1], option),
                    NumberArgument(parts[2], option)};
}

std::vector<std::string> ListArgument(const std::string &text, const std::string &option,
                                      const std::string &value) {
  const std::vector<std::string> parts = SplitCommas(text);
  for (const std::string &part : parts)
    if (part.empty()) throw UsageError(option + " expects " + value + ", found " + Quote(text));
  return parts;
}

std::vector<float> IorListArgument(const std::string &text, const std::string &option) {
  std::vector<float> indices;
  // An empty part is refused as not a number, so the list returned holds at least one index.
  for (const std::string &part : SplitCommas(text)) indices.push_back(ToSingle(NumberArgument(part, option)));
  return indices;
}

std::string AbsolutePath(const std::string &path) {
  if (path == kStandardOutputPath) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) throw InputError("cannot make " + Quote(path) + " absolute: " + error.message());
  return absolute.string();
}

bool NamesTerminal(const std::string &path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  // Only a character device is opened to ask: a FIFO would wait for its
  // reader, a file needs no asking. Opened without becoming this process's
  // controlling terminal.
  struct stat file {};
  // stat follows symbolic links, so a link to a terminal is judged by its target; a path that does
  // not exist is no terminal.
  if (stat(path.c_str(), &file) != 0 || !S_ISCHR(file.st_mode)) return false;
  // Without O_NONBLOCK the open could wait on a serial line for its carrier.
  const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool terminal = isatty(descriptor) != 0;
  close(descriptor);
  return terminal;
#endif
}

void WarnOfIorsOutsideLimits(const RegisteredShader &shader, const std::vector<float> &iors) {
  // Set only once something is outside, so a call whose indices all lie within the limits does not
  // use up the one warning.
  static bool warned = false;
  if (warned) return;
  // Each index outside once, as the help would print it back.
  std::vector<std::string> outside;
  for (const float ior : iors) {
    const std::string text = FormatFloat(ior);
    // Duplicates are found by their printed text, so values that print alike are named once.
    if (IorOutsideLimits(shader, ior) && std::find(outside.begin(), outside.end(), text) == outside.end())
      outside.push_back(text);
  }
  if (outside.empty()) return;
  warned = true;
  // The first few by name, the rest counted: a list of thousands makes no
  // line a reader reads.
  constexpr size_t kNamed = 16;
  const size_t named = std::min(outside.size(), kNamed);
  std::string names;
  for (size_t i = 0; i < named; ++i)
    names += (i == 0 ? "" : i + 1 == outside.size() ? " and " : ", ") + outside[i];
  if (outside.size() > named) names += " and " + std::to_string(outside.size() - named) + " more";
  const bool one = outside.size() == 1;
  std::fprintf(stderr, "orvane-host: warning: the %s %s %s outside %s; %s shaded as given\n",
               one ? "index" : "indices", names.c_str(), one ? "is" : "are", IorLimitsText(shader).c_str(),
               one ? "it is" : "they are");
}

} // namespace orvane
