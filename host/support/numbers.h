// Numbers as the host reads and prints them, the same on every platform and
// in every locale.
#ifndef ORVANE_HOST_SUPPORT_NUMBERS_H
#define ORVANE_HOST_SUPPORT_NUMBERS_H

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// A double, the whole of text, as C's strtod reads it in the C locale: an
// optional sign, then a decimal number with an optional exponent, a
// hexadecimal float (0x1.8p3), inf, infinity, nan or nan(CHARS); nothing
// when strtod would stop before the end of text or read nothing, and for
// white space before the number, which strtod skips. Values beyond the range
// of a double become infinity, and those below it zero or subnormal, as IEEE
// rounding gives them.
std::optional<double> ParseDouble(const std::string &text);

// How an integer may be written: in decimal digits only (the command line),
// or also in C's hexadecimal notation, "0x" or "0X" and hexadecimal digits
// after the sign (resource files).
enum class IntegerNotation { Decimal, DecimalOrHex };

// An integer, the whole of text, with an optional sign, as notation allows;
// TooLarge beyond the range of int64_t.
struct IntegerText {
  enum class Kind { Integer, NotInteger, TooLarge } kind = Kind::NotInteger;
  int64_t value = 0;
};
IntegerText ParseInteger(const std::string &text, IntegerNotation notation = IntegerNotation::Decimal);

// Whether c is a hexadecimal digit: 0-9, a-f or A-F.
inline bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// x rounded to single precision as IEEE conversion rounds it, infinities
// beyond the range included.
float ToSingle(double x);

// A number as the host prints it: %.9g.
std::string FormatNumber(double x);

// A single-precision value as typed: the shortest decimal that reads back to
// the same float ("1.6", "0.04", "1e-10"), as std::to_chars gives it.
std::string FormatFloat(float x);

// A double the same way: the shortest decimal that reads back to the same
// double ("0.1", "-0", "1e-300", "inf").
std::string FormatDouble(double x);

} // namespace orvane

#endif
