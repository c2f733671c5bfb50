#include "support/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace orvane {

namespace {

bool StartsWithSign(const char *p, const char *end) { return p < end && (*p == '-' || *p == '+'); }

bool StartsWithHexPrefix(const char *p, const char *end) {
  return end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether a hexadecimal significand starts at p: a digit, or the point and a
// digit.
bool StartsHexDigits(const char *p, const char *end) {
  if (p < end && *p == '.') ++p;
  return p < end && IsHexDigit(*p);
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
    // Past the range a double holds: the value as IEEE rounding gives it,
    // an infinity or a zero. Only the digits reach here, so the locale's
    // decimal point cannot matter.
    value = std::strtod(text.c_str(), nullptr);
    return value;
  }
  if (result.ec != std::errc()) return std::nullopt;
  return negative ? -value : value;
}

IntegerText ParseInteger(const std::string &text) {
  IntegerText parsed;
  const char *p = text.data(), *end = p + text.size();
  // from_chars takes a minus sign but no plus; C takes either, once.
  if (p < end && *p == '+') {
    ++p;
    if (p < end && *p == '-') return parsed;
  }
  const std::from_chars_result result = std::from_chars(p, end, parsed.value);
  if (result.ptr != end || result.ptr == p) return parsed;
  if (result.ec == std::errc::result_out_of_range)
    parsed.kind = IntegerText::Kind::TooLarge;
  else if (result.ec == std::errc())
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

std::string FormatFloat(float x) {
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

std::string FormatDouble(double x) {
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

std::string FormatNumber(double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%.9g", x);
  return text;
}

} // namespace orvane
