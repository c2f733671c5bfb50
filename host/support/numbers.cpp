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

// Whether a hexadecimal significand starts at p: a digit, or the point and a
// digit.
bool StartsHexDigits(const char *p, const char *end) {
  if (p < end && *p == '.') ++p;
  return p < end && IsHexDigit(*p);
}

// Whether the number from_chars read from p to end (the significand and its
// exponent, without the sign and the "0x") and found beyond the range of a
// double lies above it rather than below: whether its magnitude is at least
// 1. Out of range is at least 2^1024 or below 2^-1075, so where the first
// digit that is not 0 stands, and the exponent, tell the two apart.
bool BeyondLargest(const char *p, const char *end, std::chars_format format) {
  const bool hex = format == std::chars_format::hex;
  const char mark = hex ? 'p' : 'e';
  // One digit moves the point by 4 of a hexadecimal float's binary exponent.
  const long long digit_step = hex ? 4 : 1;
  long long order = 0; // the first digit that is not 0 is worth base^(order - 1)
  bool before_point = true, found = false;
  for (; p < end && (*p | 0x20) != mark; ++p) {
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
  long long exponent = 0;
  bool negative = false;
  if (p < end) ++p;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // Far past any double's exponent, more digits change nothing.
  constexpr long long kFarExponent = 1LL << 40;
  for (; p < end && exponent < kFarExponent; ++p) exponent = exponent * 10 + (*p - '0');
  return order + (negative ? -exponent : exponent) > 0;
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
  const char *p = text.data(), *end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (StartsWithSign(p, end)) ++p;
  std::chars_format format = std::chars_format::general;
  if (StartsWithHexPrefix(p, end)) {
    p += 2;
    format = std::chars_format::hex;
    // C reads a hexadecimal float only where a digit follows the prefix, at
    // once or after the point: "0xinf" is the number 0 and then letters, so
    // the whole token is no number. from_chars would take the "inf".
    if (!StartsHexDigits(p, end)) return std::nullopt;
  }
  // from_chars takes a minus sign of its own; one sign is all C allows.
  if (p == end || StartsWithSign(p, end)) return std::nullopt;
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(p, end, value, format);
  if (result.ptr != end) return std::nullopt;
  if (result.ec == std::errc::result_out_of_range) {
    // Past the range a double holds: the value IEEE rounding gives it, an
    // infinity or a zero. from_chars says neither which, nor holds it.
    value = BeyondLargest(p, end, format) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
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
