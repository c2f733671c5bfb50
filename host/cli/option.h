// One option of orvane-host's command line, as the command that takes it
// declares it: its names, what its value is, its help and default, what
// requires it, and the field of Arguments it is bound to. The field is named
// once, by a lambda that answers where it is in the arguments it is given,
// const or not ([](auto &a) { return &a.sample.invert; }): the option sets
// it from the value given, and an option that shapes the validator's
// verdicts reads it back as the command line would give it. The parser, the help and
// the verdict options all read these declarations; nothing looks an option
// up but the parser, by the name a user typed.
#ifndef ORVANE_HOST_CLI_OPTION_H
#define ORVANE_HOST_CLI_OPTION_H

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "orvane_abi.h"
#include "support/numbers.h"
#include "validate/validator.h"

namespace orvane {

struct Arguments;
class OptionValue;

struct Option {
  Option(const char *option_names, std::string value_name, std::string help_text, std::string fallback_text)
      : names(option_names), value(std::move(value_name)), help(std::move(help_text)),
        fallback(std::move(fallback_text)) {}

  std::string names;    // "--ior", or "-o,--output"; errors name the first
  std::string value;    // what the value is ("X", "FILE"); empty for a flag
  std::string help;     // empty for an option the help does not show
  std::string fallback; // what holds when it is not given; empty: nothing
  // Whether the command needs it; unless names the option of the same
  // command that stands in for it, if one does. The parser refuses a command
  // line without it.
  bool required = false;
  std::string unless;
  int32_t least = INT32_MIN, most = INT32_MAX; // an integer's range
  std::vector<std::string> choices;            // the words it takes, when a few
  bool path = false;                           // made absolute as it is read
  // What kind of value it has, as a report writes it.
  VerdictOption::Kind kind = VerdictOption::Kind::Text;
  // Sets the bound field from the value given; called by the parser, once.
  std::function<void(Arguments &arguments, const OptionValue &value)> set;
  // The bound field's value as the command line would give it; none when it
  // holds no value a command line gives (a flag that is off, an empty text,
  // an integer outside the option's range: a default such as "all cores").
  // Null for the kinds whose value no verdict reads back.
  std::function<std::optional<std::string>(const Arguments &arguments)> taken;
  // Whether, and how, it shapes the validator's verdicts (VerdictOption).
  std::optional<VerdictOption::Role> shapes;

  std::string Name() const { return names.substr(0, names.find(',')); }
  std::string LongName() const { return names.substr(names.rfind(',') + 1); }
  bool Named(const std::string &name) const { return name == Name() || name == LongName(); }
  Option &Required(std::string unless_given = "") {
    required = true;
    unless = std::move(unless_given);
    return *this;
  }
  // As the help says it: "required", "required without --csv".
  std::string RequiredText() const { return unless.empty() ? "required" : "required without " + unless; }
  // Declares that it shapes the verdicts, as role says; only for a kind whose
  // value is read back (taken).
  Option &ShapesVerdicts(VerdictOption::Role role) {
    if (!taken) throw std::logic_error(Name() + " cannot shape verdicts: its value is not read back");
    shapes = role;
    return *this;
  }
};

// A value as given, converted as its option declares; each conversion a
// UsageError naming the option when the text is not such a value.
class OptionValue {
public:
  OptionValue(const Option &option, std::string text) : option_(option), text_(std::move(text)) {}
  const std::string &Text() const { return text_; }
  int32_t Integer() const;
  float Ior() const; // as a container stores it
  std::vector<float> Iors() const;
  OrvLVector Vector() const;
  std::vector<std::string> List() const;
  std::pair<int32_t, int32_t> Size() const; // WxH (or WXH), each within the range
  const std::string &Choice() const;        // one of the choices
  double Seconds(double most) const;        // more than 0 and at most most

private:
  const Option &option_;
  std::string text_;
};

namespace option_fields {

inline std::optional<std::string> GivenText(const std::string &text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}
inline std::optional<std::string> GivenText(const std::optional<std::string> &text) { return text; }

// A size into what holds a width and a height, made first where it is
// optional.
template <typename Sized> void SetSize(Sized &sized, std::pair<int32_t, int32_t> size) {
  sized.width = size.first;
  sized.height = size.second;
}
template <typename Sized> void SetSize(std::optional<Sized> &sized, std::pair<int32_t, int32_t> size) {
  SetSize(sized.emplace(), size);
}

// Whether an integer field holds a value from least to most, whatever its
// type's sign.
template <typename Held> bool Within(Held held, int32_t least, int32_t most) {
  if constexpr (std::is_signed_v<Held>) {
    return held >= least && held <= most;
  } else {
    return most >= 0 && held <= static_cast<uint64_t>(most) &&
           (least <= 0 || held >= static_cast<uint64_t>(least));
  }
}

} // namespace option_fields

// The kinds of option, each bound to its field as above.

// A switch: the field is true when it is given.
template <typename Field> Option Flag(const char *names, std::string help, Field field) {
  Option option(names, "", std::move(help), "");
  option.kind = VerdictOption::Kind::Flag;
  option.set = [field](Arguments &a, const OptionValue &) { *field(a) = true; };
  option.taken = [field](const Arguments &a) {
    return *field(a) ? std::optional<std::string>("") : std::nullopt;
  };
  return option;
}

// The text given, as it is.
template <typename Field>
Option Text(const char *names, std::string value, std::string help, std::string fallback, Field field) {
  Option option(names, std::move(value), std::move(help), std::move(fallback));
  option.set = [field](Arguments &a, const OptionValue &v) { *field(a) = v.Text(); };
  option.taken = [field](const Arguments &a) { return option_fields::GivenText(*field(a)); };
  return option;
}

// A path, made absolute as it is read; never empty.
template <typename Field>
Option Path(const char *names, std::string value, std::string help, std::string fallback, Field field) {
  Option option = Text(names, std::move(value), std::move(help), std::move(fallback), field);
  option.path = true;
  return option;
}

// An integer from least to most; its value is shown as value, or as the
// range itself ("1..10") when value is empty. A field that holds a value
// outside the range (threads' 0, all cores) holds none a command line gives.
template <typename Field>
Option Integer(const char *names, std::string value, int32_t least, int32_t most, std::string help,
               std::string fallback, Field field) {
  if (value.empty()) value = std::to_string(least) + ".." + std::to_string(most);
  Option option(names, std::move(value), std::move(help), std::move(fallback));
  option.least = least;
  option.most = most;
  option.kind = VerdictOption::Kind::Integer;
  option.set = [field](Arguments &a, const OptionValue &v) {
    auto &target = *field(a);
    target = static_cast<std::decay_t<decltype(target)>>(v.Integer());
  };
  option.taken = [field, least, most](const Arguments &a) {
    const auto held = *field(a);
    return option_fields::Within(held, least, most) ? std::optional(std::to_string(held)) : std::nullopt;
  };
  return option;
}

// A duration in seconds, more than 0 and at most most.
template <typename Field>
Option Seconds(const char *names, double most, std::string help, std::string fallback, Field field) {
  Option option(names, "SECONDS", std::move(help), std::move(fallback));
  option.kind = VerdictOption::Kind::Number;
  option.set = [field, most](Arguments &a, const OptionValue &v) { *field(a) = v.Seconds(most); };
  option.taken = [field](const Arguments &a) { return std::optional(FormatNumber(*field(a))); };
  return option;
}

// One index of refraction, as a container stores it.
template <typename Field> Option Ior(const char *names, std::string help, std::string fallback, Field field) {
  Option option(names, "X", std::move(help), std::move(fallback));
  option.set = [field](Arguments &a, const OptionValue &v) { *field(a) = v.Ior(); };
  return option;
}

// Indices of refraction, comma-separated.
template <typename Field>
Option Iors(const char *names, std::string help, std::string fallback, Field field) {
  Option option(names, "LIST", std::move(help), std::move(fallback));
  option.set = [field](Arguments &a, const OptionValue &v) { *field(a) = v.Iors(); };
  return option;
}

// X,Y,Z.
template <typename Field>
Option Vector(const char *names, std::string help, std::string fallback, Field field) {
  Option option(names, "X,Y,Z", std::move(help), std::move(fallback));
  option.set = [field](Arguments &a, const OptionValue &v) { *field(a) = v.Vector(); };
  return option;
}

// Names, comma-separated, shown as value ("ID,...").
template <typename Field>
Option List(const char *names, std::string value, std::string help, std::string fallback, Field field) {
  Option option(names, std::move(value), std::move(help), std::move(fallback));
  option.set = [field](Arguments &a, const OptionValue &v) { *field(a) = v.List(); };
  return option;
}

// WxH, each side from 1 to most, into what the field holds a width and a
// height in.
template <typename Field>
Option Size(const char *names, int32_t most, std::string help, std::string fallback, Field field) {
  Option option(names, "WxH", std::move(help), std::move(fallback));
  option.least = 1;
  option.most = most;
  option.set = [field](Arguments &a, const OptionValue &v) { option_fields::SetSize(*field(a), v.Size()); };
  return option;
}

// One of a few words, shown as "row|inside"; named answers what a word
// stands for.
template <typename Named, typename Field>
Option OneOf(const char *names, std::vector<std::string> choices, Named named, std::string help,
             std::string fallback, Field field) {
  std::string value;
  for (const std::string &choice : choices) value += (value.empty() ? "" : "|") + choice;
  Option option(names, std::move(value), std::move(help), std::move(fallback));
  option.choices = std::move(choices);
  option.set = [field, named](Arguments &a, const OptionValue &v) { *field(a) = *named(v.Choice()); };
  return option;
}

// An option whose value only set reads, as it says; for what no kind above
// is.
inline Option Custom(const char *names, std::string value, std::string help, std::string fallback,
                     std::function<void(Arguments &arguments, const OptionValue &value)> set) {
  Option option(names, std::move(value), std::move(help), std::move(fallback));
  option.set = std::move(set);
  return option;
}

} // namespace orvane

#endif
