// The host reads numbers as C's strtod reads them: a token (never white
// space) is a number when strtod consumes all of it, and then has strtod's
// value, bit for bit.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/bits.h"
#include "support/numbers.h"
#include "support/quote.h"
#include "test_support.h"

namespace orvane::test {
namespace {

// What strtod makes of the whole token, in the C locale the tests run in.
std::optional<double> WholeTokenByStrtod(const std::string &token) {
  if (token.empty()) return std::nullopt;
  char *end = nullptr;
  const double value = std::strtod(token.c_str(), &end);
  if (end != token.c_str() + token.size()) return std::nullopt;
  return value;
}

TEST(Numbers, TokensReadAsStrtodReadsThemWhole) {
  const std::string tokens[] = {
      // decimal, with exponents and signs
      "0", "-0", "+1.5", "1.", ".5", "1e3", "1E-3", "1e", "1e+", "--1", "+-1", "1.5.5", ".", "e5", "1e400",
      "-1e400", "1e-400", "4.9e-324", "2.2250738585072014e-308",
      // hexadecimal floats and their malformed neighbours
      "0x1p3", "0X1.8P3", "0x.8p1", "-0x1p-1074", "0x1p", "0x", "0x.", "0x.p1", "0xp3", "0x1.8", "0xg",
      "0x1p99999", "0x-1", "0x+1", "0x1.p1", "1.e5",
      // an exponent: one sign, then digits, and nothing after them
      "0x1p+-5", "0x1p-+5", "0x1p++5", "0x1P+5", "0x1p+", "0x1p-", "0x1p5x", "0x1p1.5", "0x1e+5", "1e+-5",
      "1e--5", "1e-", "1e5.5", "1e5e5", "0x1p5p5", "1p5", "0x1e5",
      "0x14.99p+-" + std::string(29, '0') + "9515",
      // infinities and NaNs, spelt right and wrong
      "inf", "-INF", "infinity", "+Infinity", "infinit", "infx", "nan", "-NaN", "nan()", "nan(123)", "nanx",
      "0xinf", "-0xnan", "0xINFINITY", "0x1inf", "in", "NAN(a_Z9)", "nan(a-b)", "nan(", "nan)", "nan(()",
      "nan()x", "-nan(x)", "infinityx", "+-inf", "nan(\xc3\xa9)",
      // text that ends a number, and a NUL byte inside one
      "1 ", "1\n", "1,5", "1" + std::string(1, '\0') + "5"};
  for (const std::string &token : tokens) {
    SCOPED_TRACE(Escaped(token));
    const std::optional<double> expected = WholeTokenByStrtod(token);
    const std::optional<double> seen = ParseDouble(token);
    EXPECT_EQ(expected.has_value(), seen.has_value());
    if (!expected || !seen) continue;
    // NaNs compare by being NaNs; everything else by its bits.
    if (*expected != *expected)
      EXPECT_NE(*seen, *seen);
    else
      EXPECT_EQ(Bits(*expected), Bits(*seen));
  }
}

// strtod skips white space before a number; the host never takes it as part
// of one.
TEST(Numbers, WhiteSpaceBeforeANumberIsNoPartOfIt) {
  for (const char *token : {" 1", "\t1", "\n1", "\r-inf", "\v0x1p3", "\f.5"}) {
    EXPECT_FALSE(ParseDouble(token)) << Escaped(token);
  }
}

// A float prints as typed, and what prints reads back to the same bits: the
// texts the issue names, then finite floats of every magnitude.
TEST(Numbers, FloatsPrintAsTypedAndReadBackToTheirBits) {
  EXPECT_EQ("1.6", FormatFloat(1.6f));
  EXPECT_EQ("1.33", FormatFloat(1.33f));
  EXPECT_EQ("0.04", FormatFloat(static_cast<float>(0.04)));
  EXPECT_EQ("0", FormatFloat(0.0f));
  EXPECT_EQ("-0", FormatFloat(-0.0f));
  EXPECT_EQ("inf", FormatFloat(HUGE_VALF));
  uint32_t bits = 0x9E3779B9u;
  for (int i = 0; i < 100000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float x;
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    const std::string text = FormatFloat(x);
    ASSERT_EQ(Bits(x), Bits(std::strtof(text.c_str(), nullptr))) << text;
  }
}

// Past the range of a double, what strtod makes of the token: an infinity
// above it, a zero below, however the digits and the exponent share the
// magnitude between them.
TEST(Numbers, OutOfRangeReadsAsStrtodReadsIt) {
  const std::string zeros(400, '0');
  const std::string tokens[] = {
      "0." + zeros + "1", "1" + zeros + ".0", "0." + zeros + "1e70", "1" + zeros + "e-10",
      "0." + zeros + "1e800", "-1" + zeros + "e-50", "1e99999999999999999999", "1e-99999999999999999999",
      "-0." + zeros + "1", "0x0.00000001p1060", "0x100p-1090", "-0x" + zeros + "1p-3000",
      "0x0." + zeros + "1p2700", "2.4703282292062327e-324", "2.4703282292062328e-324",
      "1.7976931348623159e308", "0e99999999999999999999",
      // exponents of any length, with leading zeros
      "0x14.99p-" + std::string(29, '0') + "9515", "0x1p" + std::string(29, '0') + "99999999999999999999",
      "1e-" + std::string(400, '0') + "400", "-0x1p-" + std::string(1000, '9'),
      "0x0.000" + zeros + "1p" + std::string(30, '0') + "1700"};
  for (const std::string &token : tokens) {
    SCOPED_TRACE(token.substr(0, 40));
    const std::optional<double> expected = WholeTokenByStrtod(token);
    const std::optional<double> seen = ParseDouble(token);
    ASSERT_TRUE(expected.has_value());
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(Bits(*expected), Bits(*seen));
  }
}

// A number reads the same whatever locale a module has set: no reader of
// the host takes the locale's decimal point.
// Whether the numeric locale is now one whose decimal point is a comma.
bool SetCommaLocale(const char *locale) {
  return std::setlocale(LC_NUMERIC, locale) != nullptr && *std::localeconv()->decimal_point == ',';
}

// A locale whose decimal point is a comma: one the machine has, else German
// compiled from the C library's locale sources (Debian's locales package)
// into a folder of the test's own, which LOCPATH then names; null where
// neither can be had.
const char *CommaLocale() {
  for (const char *locale : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
    if (SetCommaLocale(locale)) return locale;
  const std::string folder = TempFile("locales");
  RunCommand("rm -rf '" + folder + "' && mkdir '" + folder + "' && localedef -i de_DE -f UTF-8 -c '" +
             folder + "/de_DE.UTF-8' >/dev/null 2>&1");
  setenv("LOCPATH", folder.c_str(), 1);
  const bool made = SetCommaLocale("de_DE.UTF-8");
  RunCommand("rm -rf '" + folder + "'"); // the locale, once set, is in memory
  return made ? "de_DE.UTF-8" : nullptr;
}

TEST(Numbers, ReadTheSameInALocaleWithADecimalComma) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char *comma = CommaLocale();
  if (comma == nullptr) {
    std::setlocale(LC_NUMERIC, before.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed, and localedef could not make one";
  }
  const std::optional<double> in_range = ParseDouble("1.5"), beyond = ParseDouble("1.5e400"),
                              below = ParseDouble("-1.5e-400");
  std::setlocale(LC_NUMERIC, before.c_str());
  ASSERT_TRUE(in_range && beyond && below) << comma;
  EXPECT_EQ(1.5, *in_range);
  EXPECT_EQ(HUGE_VAL, *beyond);
  EXPECT_EQ(Bits(-0.0), Bits(*below));
}

// Integers in decimal, and in C's hexadecimal notation where it is asked
// for: one sign at most, the whole text, the full range of int64_t.
TEST(Numbers, IntegersReadInTheirNotation) {
  using Kind = IntegerText::Kind;
  const struct {
    const char *text;
    Kind decimal, hex; // as each notation reads it
    int64_t value;     // for Integer
  } cases[] = {
      {"0", Kind::Integer, Kind::Integer, 0},
      {"-0", Kind::Integer, Kind::Integer, 0},
      {"+42", Kind::Integer, Kind::Integer, 42},
      {"007", Kind::Integer, Kind::Integer, 7},
      {"-9223372036854775808", Kind::Integer, Kind::Integer, INT64_MIN},
      {"9223372036854775807", Kind::Integer, Kind::Integer, INT64_MAX},
      {"9223372036854775808", Kind::TooLarge, Kind::TooLarge, 0},
      {"-9223372036854775809", Kind::TooLarge, Kind::TooLarge, 0},
      {"0x1F", Kind::NotInteger, Kind::Integer, 31},
      {"-0X10", Kind::NotInteger, Kind::Integer, -16},
      {"+0x7fffffff", Kind::NotInteger, Kind::Integer, INT32_MAX},
      {"-0x8000000000000000", Kind::NotInteger, Kind::Integer, INT64_MIN},
      {"0x8000000000000000", Kind::NotInteger, Kind::TooLarge, 0},
      {"0x10000000000000000", Kind::NotInteger, Kind::TooLarge, 0},
      {"", Kind::NotInteger, Kind::NotInteger, 0},
      {"-", Kind::NotInteger, Kind::NotInteger, 0},
      {"+-1", Kind::NotInteger, Kind::NotInteger, 0},
      {"--1", Kind::NotInteger, Kind::NotInteger, 0},
      {" 1", Kind::NotInteger, Kind::NotInteger, 0},
      {"1x", Kind::NotInteger, Kind::NotInteger, 0},
      {"0x", Kind::NotInteger, Kind::NotInteger, 0},
      {"0x-1", Kind::NotInteger, Kind::NotInteger, 0},
      {"0x1g", Kind::NotInteger, Kind::NotInteger, 0},
      {"1F", Kind::NotInteger, Kind::NotInteger, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    for (const IntegerNotation notation : {IntegerNotation::Decimal, IntegerNotation::DecimalOrHex}) {
      const IntegerText read = ParseInteger(c.text, notation);
      const Kind expected = notation == IntegerNotation::Decimal ? c.decimal : c.hex;
      EXPECT_EQ(expected, read.kind);
      if (expected == Kind::Integer) {
        EXPECT_EQ(c.value, read.value);
      }
    }
  }
}

// A double prints as the shortest text that reads back to its bits.
TEST(Numbers, DoublesPrintShortestAndReadBackToTheirBits) {
  const struct {
    double value;
    const char *text;
  } cases[] = {{0.1, "0.1"},
               {-0.0, "-0"},
               {1e-300, "1e-300"},
               {HUGE_VAL, "inf"},
               {0x1p-1074, "5e-324"},
               {1.6, "1.6"},
               {0x1.fffffffffffffp1023, "1.7976931348623157e+308"}};
  for (const auto &c : cases) {
    EXPECT_EQ(c.text, FormatDouble(c.value));
    EXPECT_EQ(Bits(c.value), Bits(ParseDouble(c.text).value())) << c.text;
  }
}

} // namespace
} // namespace orvane::test
