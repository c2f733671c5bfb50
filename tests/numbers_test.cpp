// The host reads numbers as C's strtod reads them: a token (never white
// space) is a number when strtod consumes all of it, and then has strtod's
// value, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/bits.h"
#include "support/numbers.h"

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
  const char *const tokens[] = {// decimal, with exponents and signs
                                "0", "-0", "+1.5", "1.", ".5", "1e3", "1E-3", "1e", "1e+", "--1", "+-1",
                                "1.5.5", ".", "e5", "1e400", "-1e400", "1e-400", "4.9e-324",
                                "2.2250738585072014e-308",
                                // hexadecimal floats and their malformed neighbours
                                "0x1p3", "0X1.8P3", "0x.8p1", "-0x1p-1074", "0x1p", "0x", "0x.", "0x.p1",
                                "0xp3", "0x1.8", "0xg", "0x1p99999", "0x-1", "0x+1",
                                // infinities and NaNs, spelt right and wrong
                                "inf", "-INF", "infinity", "+Infinity", "infinit", "infx", "nan", "-NaN",
                                "nan()", "nan(123)", "nanx", "0xinf", "-0xnan", "0xINFINITY", "0x1inf", "in"};
  for (const char *token : tokens) {
    SCOPED_TRACE(token);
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

} // namespace
} // namespace orvane::test
