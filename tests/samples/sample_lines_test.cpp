// The sample lines of `orvane-host samples`.
#include <gtest/gtest.h>

#include <cmath>

#include "samples/sample_generator.h"
#include "samples/sample_lines.h"
#include "test_support.h"

namespace orvane::test {
namespace {

// Three lines go through the parser, one for each accepted field count (8, 6 and 3), and the flags
// for surface and ray must follow from the count.
TEST(SampleLines, ReadNumbersAsStrtodDoes) {
  // Tabs and runs of spaces separate fields, and a trailing carriage return does not spoil the
  // last number. Hexadecimal floats are read too: 0x1p-2 is 1 * 2^-2 = 0.25.
  const std::optional<SampleLine> sample = ParseSampleLine("  1.6\t+1 0x1p-2 -0 1e3  inf -nan 5\r");
  ASSERT_TRUE(sample.has_value());
  EXPECT_EQ(Bits(1.6f), Bits(sample->ior));
  EXPECT_EQ(1, sample->invert);
  EXPECT_TRUE(sample->has_volume);
  EXPECT_EQ(0.25, sample->normal.x);
  // Compared as bits because -0.0 == 0.0 holds, so a lost sign would pass an ordinary comparison.
  EXPECT_EQ(Bits(-0.0), Bits(sample->normal.y));
  EXPECT_EQ(1000.0, sample->normal.z);
  EXPECT_TRUE(std::isinf(sample->direction.x));
  EXPECT_TRUE(std::isnan(sample->direction.y));

  const std::optional<SampleLine> rayless = ParseSampleLine("1.6 0 0 0x1p-2 5 none");
  ASSERT_TRUE(rayless.has_value());
  EXPECT_TRUE(rayless->has_volume);
  EXPECT_FALSE(rayless->has_ray);
  EXPECT_EQ(0.25, rayless->normal.y);
  EXPECT_EQ(5.0, rayless->normal.z);

  // 1e39 lies above the largest float, about 3.4e38. It is accepted as infinity, whereas an INVERT
  // too large for its type is an error.
  const std::optional<SampleLine> none = ParseSampleLine("1e39 1 none");
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_volume);
  EXPECT_TRUE(std::isinf(none->ior)) << "an index beyond single precision is stored as infinity";
  EXPECT_EQ(Bits(0x1.fffffep127f), Bits(ParseSampleLine("3.4028235e38 0 none")->ior));
}

// A sample a check quotes is the line that reproduces it: every number the
// shortest decimal that reads back to the same bits.
TEST(SampleLines, ReadBackToTheSameBitsFromTheShortestDecimals) {
  // has_ray keeps its default here, and the direction is still printed, so a sample has a ray
  // unless told otherwise.
  SampleLine plain;
  plain.ior = 1.6f;
  plain.invert = 1;
  plain.has_volume = true;
  plain.normal = OrvLVector{0, 0, 1};
  plain.direction = OrvLVector{0.1, -0.0, -1e-300};
  EXPECT_EQ("1.6 1 0 0 1 0.1 -0 -1e-300", SampleLineText(plain));
  SampleLine none;
  // The smallest positive float is about 1.4e-45. One digit is enough, since 1e-45 lies nearer to
  // it than to 0.
  none.ior = 0x1p-149f;
  EXPECT_EQ("1e-45 0 none", SampleLineText(none));
  EXPECT_EQ("1.6 1 0 -0 2.5 none", SampleLineText(RaylessSample(1.6f, 1, OrvLVector{0, -0.0, 2.5})));

  std::vector<SampleLine> samples = EdgeCaseSamples();
  const std::vector<SampleLine> random = RandomSamples(7, 20000);
  samples.insert(samples.end(), random.begin(), random.end());
  // Without this flag the loop would pass even if no sample lacked a ray, leaving the six-field
  // form untested.
  bool sample_without_ray_seen = false;
  for (const SampleLine &sample : samples) {
    const std::string text = SampleLineText(sample);
    SCOPED_TRACE(text);
    const std::optional<SampleLine> back = ParseSampleLine(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(Bits(sample.ior), Bits(back->ior));
    EXPECT_EQ(sample.invert, back->invert);
    EXPECT_EQ(sample.has_volume, back->has_volume);
    // The three-field form carries no vectors, so there is nothing further to compare.
    if (!sample.has_volume) continue;
    EXPECT_EQ(sample.has_ray, back->has_ray);
    if (!sample.has_ray) sample_without_ray_seen = true;
    const double seen[6] = {back->normal.x,    back->normal.y,    back->normal.z,
                            back->direction.x, back->direction.y, back->direction.z};
    const double given[6] = {sample.normal.x,    sample.normal.y,    sample.normal.z,
                             sample.direction.x, sample.direction.y, sample.direction.z};
    for (int i = 0; i < (sample.has_ray ? 6 : 3); ++i) EXPECT_EQ(Bits(given[i]), Bits(seen[i])) << i;
  }
  EXPECT_TRUE(sample_without_ray_seen) << "the edge cases hold a sample whose ray is null";
}

// The line a crash report writes into a fixed buffer: within the buffer at
// every size, ended there, and what fits of the whole line, never a part of
// a number where the number does not fit.
TEST(SampleLines, WrittenIntoABufferStayWithinIt) {
  SampleLine longest;
  longest.ior = -0x1.fffffep-127f;
  // Spelt as a subtraction because 2147483648 does not fit in an int. This sample is only written,
  // never read back: the parser refuses an INVERT other than 0 or 1.
  longest.invert = -2147483647 - 1;
  longest.has_volume = true;
  longest.normal = OrvLVector{-0x1.fffffffffffffp-1023, -1.2345678901234567e-300, -0x1.0000000000001p+1023};
  longest.direction = longest.normal;
  const std::string whole = SampleLineText(longest);
  // The whole line first fits at whole.size() + 1, which leaves room for the terminator; the last
  // size has one byte to spare.
  for (size_t size = 0; size <= whole.size() + 2; ++size) {
    SCOPED_TRACE(size);
    // Eight marker bytes lie beyond the size the writer is told, so an overrun shows up as a
    // changed '#'.
    std::vector<char> buffer(size + 8, '#');
    const size_t written = WriteSampleLine(longest, buffer.data(), size);
    // With no room even for a terminator, the buffer must stay untouched.
    if (size == 0) {
      EXPECT_EQ(0u, written);
      EXPECT_EQ('#', buffer[0]);
      continue;
    }
    // The count excludes the terminator, so it is at most size - 1; the next check indexes the
    // buffer with it.
    ASSERT_LT(written, size);
    EXPECT_EQ('\0', buffer[written]);
    for (size_t i = size; i < buffer.size(); ++i)
      ASSERT_EQ('#', buffer[i]) << "written past the buffer at " << i;
    const std::string text(buffer.data(), written);
    EXPECT_EQ(0u, whole.find(text));
    // Cut at a number's end: before a space, or the whole line.
    EXPECT_TRUE(text.size() == whole.size() || text.empty() || whole[text.size()] == ' ' ||
                text.back() == ' ')
        << text;
  }
}

// A skipped line gives an empty optional, not the SampleLineError of a malformed one, so callers
// can tell the two apart.
TEST(SampleLines, SkipBlankAndCommentLines) {
  for (const char *line : {"", "   ", "\r", "# 1 0 none", "  #x"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ParseSampleLine(line).has_value());
  }
}

// The field count, and for 3 or 6 fields the last word, is judged before any number. With 8 fields
// a final none is therefore reported as a bad DZ.
TEST(SampleLines, SayWhatIsWrong) {
  const std::string expected =
      ": expected 8 (IOR INVERT NX NY NZ DX DY DZ), 6 (IOR INVERT NX NY NZ none) or 3 (IOR INVERT none)";
  // The range check precedes the 0-or-1 check: 4294967296 is 2^32, which would become 0 if cut to
  // 32 bits. A number must also fill its whole field, so '1x' fails despite its valid start.
  const struct {
    const char *line;
    std::string error;
  } cases[] = {
      {"1.6 0 0 0 1", "found 5 fields" + expected},
      {"1.6 0 0 0 1 0 0 -1 9", "found 9 fields" + expected},
      {"1.6 0 None", "found 3 fields, the last 'None', not none" + expected},
      {"1.6", "found 1 field" + expected},
      {"1.6 0 0 0 1 0", "found 6 fields, the last '0', not none" + expected},
      {"1.6 0 0 0 1 0 0 none", "DZ 'none' is not a number"},
      {"1.6 0 none 0 1 none", "NX 'none' is not a number"},
      {"1.6 0 0 0 1x none", "NZ '1x' is not a number"},
      {"x 0 none", "IOR 'x' is not a number"},
      {"1.6 0.5 none", "INVERT '0.5' is not an integer"},
      {"1.6 4294967296 none", "INVERT '4294967296' does not fit in 32 bits"},
      {"1.6 2 none", "INVERT '2' is neither 0 nor 1"},
      {"1.6 -1 none", "INVERT '-1' is neither 0 nor 1"},
      {"1.6 0 0 0 1 0 0 -1x", "DZ '-1x' is not a number"},
      {"1.6 0 0 0,1 0 0 0 -1", "NY '0,1' is not a number"},
      {"0x14.99p+-000000000000000000000009515 1 none",
       "IOR '0x14.99p+-000000000000000000000009515' is not a number"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.error, ErrorOf<SampleLineError>([&] { ParseSampleLine(c.line); }));
  }
}

} // namespace
} // namespace orvane::test
