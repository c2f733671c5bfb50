#include "support/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace orvane {

namespace {

bool StartsWithSign(const char *p, const char *end) { return p < end && (*p == '-' || *p == '+'); }

bool StartsWithHexPrefix(const char *p, const char *end) {
  return end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Whether [p, end) is word in any case of ASCII letters (word is lower case).
bool IsWordInAnyCase(const char *p, const char *end, const char *word) {
  for (; *word != '\0'; ++p, ++word)
    if (p == end || (*p | 0x20) != *word) return false;
  return p == end;
}

// Whether [p, end) is what C's strtod reads as a NaN after the sign: "nan",
// or "nan(" letters, digits and underscores ")".
bool IsNanText(const char *p, const char *end) {
  if (end - p < 3 || !IsWordInAnyCase(p, p + 3, "nan")) return false;
  p += 3;
  if (p == end) return true;
  if (*p != '(' || end[-1] != ')') return false;
  for (++p; p < end - 1; ++p)
    if (!IsDecimalDigit(*p) && ((*p | 0x20) < 'a' || (*p | 0x20) > 'z') && *p != '_') return false;
  return true;
}

// A number's text as C writes it, cut into its parts: the sign, then either
// an infinity, a NaN, or a significand in decimal or hexadecimal digits with
// at most one point and an optional exponent in decimal digits after its
// mark (e or p) and its sign. Every pointer lies in the text that was read.
struct NumberText {
  enum class Kind { Decimal, Hex, Infinity, NaN } kind = Kind::Decimal;
  bool negative = false;
  const char *significand = nullptr; // after the sign and any "0x"
  const char *significand_end = nullptr;
  bool negative_exponent = false;
  const char *exponent = nullptr; // the exponent's digits; empty when there is none
  const char *exponent_end = nullptr;
  const char *end = nullptr; // the end of the text
};

// Where the digits of base and at most one point that start at p end, or
// nullptr when they hold no digit.
const char *SignificandEnd(const char *p, const char *end, bool hex) {
  bool point = false, digit = false;
  for (; p < end; ++p) {
    if (*p == '.' && !point) {
      point = true;
    } else if (hex ? IsHexDigit(*p) : IsDecimalDigit(*p)) {
      digit = true;
    } else {
      break;
    }
  }
  return digit ? p : nullptr;
}

// The parts of [p, end) when the whole of it is one number as C's strtod
// reads it in the C locale; nothing when strtod would stop before the end or
// read nothing. White space before the number is not part of one.
std::optional<NumberText> ReadNumberText(const char *p, const char *end) {
  NumberText number;
  number.end = end;
  number.negative = p < end && *p == '-';
  if (StartsWithSign(p, end)) ++p;
  if (IsWordInAnyCase(p, end, "inf") || IsWordInAnyCase(p, end, "infinity")) {
    number.kind = NumberText::Kind::Infinity;
    return number;
  }
  if (IsNanText(p, end)) {
    number.kind = NumberText::Kind::NaN;
    return number;
  }
  // "0x" starts a hexadecimal significand only where a digit follows, at
  // once or after the point; otherwise strtod reads the 0 alone.
  const bool hex = StartsWithHexPrefix(p, end) && SignificandEnd(p + 2, end, true) != nullptr;
  if (hex) p += 2;
  number.kind = hex ? NumberText::Kind::Hex : NumberText::Kind::Decimal;
  number.significand = p;
  number.significand_end = SignificandEnd(p, end, hex);
  if (number.significand_end == nullptr) return std::nullopt;
  p = number.significand_end;
  number.exponent = number.exponent_end = p;
  if (p == end) return number;
  // The exponent: its mark, one sign at most, then at least one digit. A
  // mark without them is where strtod stops, so the text is not one number.
  if ((*p | 0x20) != (hex ? 'p' : 'e')) return std::nullopt;
  ++p;
  number.negative_exponent = p < end && *p == '-';
  if (StartsWithSign(p, end)) ++p;
  number.exponent = p;
  while (p < end && IsDecimalDigit(*p)) ++p;
  number.exponent_end = p;
  if (p == number.exponent || p != end) return std::nullopt;
  return number;
}

// Whether a number beyond the range of a double lies above it rather than
// below: whether its magnitude is at least about 1. Out of range is at least
// 2^1024 or below 2^-1075, so where the first digit that is not 0 stands,
// and the exponent, tell the two apart.
bool BeyondLargest(const NumberText &number) {
  const bool hex = number.kind == NumberText::Kind::Hex;
  // One digit moves the point by 4 of a hexadecimal float's binary exponent.
  const long long digit_step = hex ? 4 : 1;
  long long order = 0; // the first digit that is not 0 is worth base^(order - 1)
  bool before_point = true, found = false;
  for (const char *p = number.significand; p < number.significand_end; ++p) {
    if (*p == '.') {
      before_point = false;
    } else if (found) {
      if (before_point) order += digit_step;
    } else if (*p != '0') {
      found = true;
      if (before_point) order += digit_step;
    } else if (!before_point) {
      order -= digit_step;
    }
  }
  if (!found) return false;
  // Far past any double's exponent, more digits change nothing.
  constexpr long long kFarExponent = 1LL << 40;
  long long exponent = 0;
  for (const char *p = number.exponent; p < number.exponent_end && exponent < kFarExponent; ++p)
    exponent = exponent * 10 + (*p - '0');
  return order + (number.negative_exponent ? -exponent : exponent) > 0;
}

// The magnitude of a decimal or hexadecimal number, IEEE rounded: from_chars
// reads its significand and exponent, already checked; past the range of a
// double, which from_chars neither says nor holds, the infinity or the zero
// rounding gives. Nothing only if from_chars disagrees with the check.
std::optional<double> Magnitude(const NumberText &number) {
  const std::chars_format format =
      number.kind == NumberText::Kind::Hex ? std::chars_format::hex : std::chars_format::general;
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(number.significand, number.end, value, format);
  if (result.ptr != number.end) return std::nullopt;
  if (result.ec == std::errc::result_out_of_range)
    return BeyondLargest(number) ? std::numeric_limits<double>::infinity() : 0.0;
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// The shortest decimal that reads back to the same value, as std::to_chars
// gives it.
template <typename Floating> std::string Shortest(Floating x) {
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

} // namespace

std::optional<double> ParseDouble(const std::string &text) {
  const std::optional<NumberText> number = ReadNumberText(text.data(), text.data() + text.size());
  if (!number) return std::nullopt;
  std::optional<double> magnitude;
  switch (number->kind) {
  case NumberText::Kind::Infinity: magnitude = std::numeric_limits<double>::infinity(); break;
  case NumberText::Kind::NaN: magnitude = std::numeric_limits<double>::quiet_NaN(); break;
  case NumberText::Kind::Decimal:
  case NumberText::Kind::Hex: magnitude = Magnitude(*number); break;
  }
  if (!magnitude) return std::nullopt;
  return number->negative ? -*magnitude : *magnitude;
}

IntegerText ParseInteger(const std::string &text, IntegerNotation notation) {
  IntegerText parsed;
  const char *p = text.data(), *end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (StartsWithSign(p, end)) ++p;
  int base = 10;
  if (notation == IntegerNotation::DecimalOrHex && StartsWithHexPrefix(p, end)) {
    p += 2;
    base = 16;
  }
  // The magnitude, unsigned: from_chars takes no sign then, and one sign is
  // all C allows.
  uint64_t magnitude = 0;
  const std::from_chars_result result = std::from_chars(p, end, magnitude, base);
  if (result.ptr != end || result.ptr == p) return parsed;
  constexpr uint64_t kMostPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (result.ec == std::errc::result_out_of_range || magnitude > kMostPositive + (negative ? 1 : 0)) {
    parsed.kind = IntegerText::Kind::TooLarge;
    return parsed;
  }
  if (result.ec != std::errc()) return parsed;
  // In unsigned arithmetic, so that -2^63 has no positive to pass through.
  parsed.value = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
  parsed.kind = IntegerText::Kind::Integer;
  return parsed;
}

float ToSingle(double x) {
  // Past the largest float plus half an ulp, rounding gives infinity; below
  // it, the largest float. Inside the range the cast rounds as IEEE does.
  constexpr double kLargest = 0x1.fffffep127;
  constexpr double kOverflow = 0x1.ffffffp127;
  if (!(x > kLargest || x < -kLargest)) return static_cast<float>(x);
  const float sign = x < 0 ? -1.0f : 1.0f;
  if (x >= kOverflow || x <= -kOverflow) return sign * HUGE_VALF;
  return sign * 0x1.fffffep127f;
}

std::string FormatFloat(float x) { return Shortest(x); }

std::string FormatDouble(double x) { return Shortest(x); }

std::string FormatNumber(double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%.9g", x);
  return text;
}

} // namespace orvane
