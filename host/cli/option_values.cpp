#include "cli/option_values.h"

#include "support/numbers.h"
#include "support/quote.h"

namespace orvane {

namespace {

// The parts between commas, each without the spaces and tabs around it, so
// that "1.6, 2.4" reads as "1.6,2.4".
std::vector<std::string> SplitCommas(const std::string &text) {
  const auto trimmed = [](const std::string &part) {
    const size_t first = part.find_first_not_of(" \t");
    return first == std::string::npos ? std::string()
                                      : part.substr(first, part.find_last_not_of(" \t") + 1 - first);
  };
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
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
  if (parsed.kind == IntegerText::Kind::NotInteger)
    throw UsageError(option + " " + Quote(text) + " is not a whole number from " + std::to_string(min) +
                     " to " + std::to_string(max));
  // Digits all the same, however many: out of the range.
  if (parsed.kind == IntegerText::Kind::TooLarge || parsed.value < min || parsed.value > max)
    throw UsageError(option + " " + Abbreviate(text) + " is not between " + std::to_string(min) + " and " +
                     std::to_string(max));
  return static_cast<int32_t>(parsed.value);
}

OrvLVector VectorArgument(const std::string &text, const std::string &option) {
  const std::vector<std::string> parts = SplitCommas(text);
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
  for (const std::string &part : SplitCommas(text)) indices.push_back(ToSingle(NumberArgument(part, option)));
  return indices;
}

} // namespace orvane
