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

// The items of a list, none of them empty: a lone empty value needs one, and
// an empty item of a longer list is named by its place ("item 2 is empty"),
// with the list as the option's help shows its value.
std::vector<std::string> Items(const std::string &text, const std::string &option, const std::string &value) {
  const std::vector<std::string> items = SplitCommas(text);
  if (items.size() == 1 && items[0].empty()) throw UsageError(option + " needs a value, not " + Quote(text));
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].empty())
      throw UsageError(option + " expects " + value + ", found " + Quote(text) + ": item " +
                       std::to_string(i + 1) + " is empty");
  return items;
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
  const std::vector<std::string> parts = Items(text, option, "X,Y,Z");
  if (parts.size() != 3) throw UsageError(option + " expects X,Y,Z, found " + Quote(text));
  return OrvLVector{NumberArgument(parts[0], option), NumberArgument(parts[1], option),
                    NumberArgument(parts[2], option)};
}

std::vector<std::string> ListArgument(const std::string &text, const std::string &option,
                                      const std::string &value) {
  return Items(text, option, value);
}

std::vector<float> IorListArgument(const std::string &text, const std::string &option,
                                   const std::string &value) {
  std::vector<float> indices;
  for (const std::string &part : Items(text, option, value))
    indices.push_back(ToSingle(NumberArgument(part, option)));
  return indices;
}

} // namespace orvane
