/*
 * Turns one option's text into the type its command binds, handing the option's first name and its
 * range or value label to the shared parsers, which word their errors with them.
 */
#include "cli/option.h"

#include "cli/option_values.h"
#include "cli/word_list.h"
#include "support/quote.h"

namespace orvane {

int32_t OptionValue::Integer() const {
  return IntegerArgument(text_, option_.Name(), option_.least, option_.most);
}

float OptionValue::Ior() const { return ToSingle(NumberArgument(text_, option_.Name())); }

std::vector<float> OptionValue::Iors() const { return IorListArgument(text_, option_.Name(), option_.value); }

OrvLVector OptionValue::Vector() const { return VectorArgument(text_, option_.Name()); }

std::vector<std::string> OptionValue::List() const {
  return ListArgument(text_, option_.Name(), option_.value);
}

std::pair<int32_t, int32_t> OptionValue::Size() const {
  // The x in either case, as a shell user types a size.
  const size_t x = text_.find_first_of("xX");
  if (x == std::string::npos) throw UsageError(option_.Name() + " expects WxH, found " + Quote(text_));
  // "640x480" splits at 3 into "640" and "480"; a second x, as in "1x2x3", stays in the height and
  // fails there as no whole number.
  return {IntegerArgument(text_.substr(0, x), option_.Name() + " width", option_.least, option_.most),
          IntegerArgument(text_.substr(x + 1), option_.Name() + " height", option_.least, option_.most)};
}

// The result refers into the option's own choices, so it may outlive this value but not the
// option.
const std::string &OptionValue::Choice() const {
  for (const std::string &choice : option_.choices)
    if (choice == text_) return choice;
  throw UsageError("unknown " + option_.LongName().substr(2) + " " + Quote(text_) + " (" +
                   Joined(option_.choices, ", ", " or ") + ")");
}

double OptionValue::Seconds(double most) const {
  // A NaN is refused below: it fails the comparisons, and the negation turns that into the error.
  const double seconds = NumberArgument(text_, option_.Name());
  if (!(seconds > 0.0 && seconds <= most))
    throw UsageError(option_.Name() + " " + Abbreviate(text_) + " must be more than 0 and at most " +
                     FormatNumber(most) + " seconds");
  return seconds;
}

} // namespace orvane
