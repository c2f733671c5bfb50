/*
 * Takes a command line apart by removal: Command, Flag and Value erase what they match from one
 * shared list, so what remains is what no one asked for. Command takes whatever stands first, so
 * options ahead of the command must be taken before it, and ExpectNoMore belongs last. The
 * converters below turn the text of a value into numbers, reporting bad text as UsageError.
 */
#include "arguments.h"

#include <cerrno>
#include <cstdlib>

#include "sample_lines.h"

namespace orvane {

namespace {

std::vector<std::string> SplitCommas(const std::string &text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // On the last part comma is npos and the count is far too large, which substr cuts to the end
    // of the text. Empty text gives one empty part.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

} // namespace

std::string Arguments::Command() {
  if (rest_.empty()) throw UsageError("no command given (try orvane-host --help)");
  const std::string command = rest_.front();
  rest_.erase(rest_.begin());
  return command;
}

bool Arguments::Flag(const std::string &name) {
  for (size_t i = 0; i < rest_.size(); ++i) {
    if (rest_[i] == name) {
      rest_.erase(rest_.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

std::optional<std::string> Arguments::Value(const std::string &name) {
  for (size_t i = 0; i < rest_.size(); ++i) {
    if (rest_[i] != name) continue;
    if (i + 1 >= rest_.size()) throw UsageError(name + " needs a value");
    std::string value = rest_[i + 1];
    // Name and value go together, and the value may itself begin with a dash, as in -1,0,0. A
    // repeated option stays behind for ExpectNoMore to report.
    rest_.erase(rest_.begin() + static_cast<long>(i), rest_.begin() + static_cast<long>(i) + 2);
    return value;
  }
  return std::nullopt;
}

void Arguments::ExpectNoMore() const {
  if (rest_.empty()) return;
  const std::string &first = rest_.front();
  if (first.rfind("-", 0) == 0) throw UsageError("unknown option '" + first + "'");
  throw UsageError("unexpected argument '" + first + "'");
}

double NumberArgument(const std::string &text, const std::string &option) {
  try {
    return ParseNumber(text, option.c_str());
  } catch (const SampleLineError &error) {
    throw UsageError(error.what());
  }
}

int32_t IntegerArgument(const std::string &text, const std::string &option) {
  return IntegerArgument(text, option, INT32_MIN, INT32_MAX);
}

int32_t IntegerArgument(const std::string &text, const std::string &option, int32_t min,
                        int32_t max) {
  char *end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Empty text needs its own test, since strtoll then returns 0 with end at the terminator. ERANGE
  // is seen only because errno was cleared first.
  if (text.empty() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
    throw UsageError(option + " '" + text + "' is not a 32-bit integer");
  if (value < min || value > max)
    throw UsageError(option + " " + text + " is not between " + std::to_string(min) + " and " +
                     std::to_string(max));
  return static_cast<int32_t>(value);
}

OrvLVector VectorArgument(const std::string &text, const std::string &option) {
  const std::vector<std::string> parts = SplitCommas(text);
  if (parts.size() != 3) throw UsageError(option + " expects X,Y,Z, found '" + text + "'");
  return OrvLVector{NumberArgument(parts[0], option), NumberArgument(parts[1], option),
                    NumberArgument(parts[2], option)};
}

std::vector<float> IndexListArgument(const std::string &text, const std::string &option) {
  std::vector<float> indices;
  for (const std::string &part : SplitCommas(text)) indices.push_back(ToSingle(NumberArgument(part, option)));
  return indices;
}

} // namespace orvane
