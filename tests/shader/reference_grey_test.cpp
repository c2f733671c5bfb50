// The host's own reference grey, which the validator holds every module to:
// its steps held to the worked values of the reflectance and of a sample,
// and the whole held to the plug-in's own code over edge cases and random
// samples, bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "c4d_api.h"
#include "instruction_set.h"
#include "reflectance_cases.h"
#include "sample_grey.h"
#include "samples/sample_generator.h"
#include "samples/sample_records.h"
#include "shader/reference_grey.h"
#include "support/bits.h"
#include "test_support.h"

namespace orvane::test {
namespace {

// Compares component by component with non-fatal EXPECTs, so one wrong component does not hide the
// other two. The caller sets a SCOPED_TRACE first, since a failure here does not name its case.
void ExpectSameVector(const OrvLVector &expected, const OrvLVector &seen) {
  EXPECT_TRUE(SameDouble(expected.x, seen.x));
  EXPECT_TRUE(SameDouble(expected.y, seen.y));
  EXPECT_TRUE(SameDouble(expected.z, seen.z));
}

TEST(ReferenceGrey, FresnelGivesTheWorkedValuesBitForBit) {
  for (const FresnelCase &c : FresnelCases()) {
    SCOPED_TRACE(c.what);
    // Fresnel takes the square of the index, not the index itself, and the cosine enters only
    // through the view direction built against the fixed normal {0, 0, 1}.
    EXPECT_TRUE(SameDouble(c.expected, reference::Fresnel(ViewAt(c.c), {0, 0, 1}, c.ior_squared)));
  }
  // Where a ratio is 0/0 the boundary vanishes: matched media at grazing
  // incidence reflect nothing, an index of 0 at normal incidence all.
  EXPECT_TRUE(SameDouble(0.0, reference::Fresnel(ViewAt(0.0), {0, 0, 1}, 1.0)));
  // With c = 1 and a squared index of 0, g = sqrt(0 - 1 + c*c) = 0, and the formula's second
  // ratio, (c(g + c) - 1) / (c(g - c) + 1), becomes 0/0.
  EXPECT_TRUE(SameDouble(1.0, reference::Fresnel(ViewAt(1.0), {0, 0, 1}, 0.0)));
}

TEST(ReferenceGrey, TheVectorStepsGiveTheirWorkedValues) {
  for (const SignCase &c : SignCases()) {
    SCOPED_TRACE(ShowDouble(c.x));
    EXPECT_TRUE(SameDouble(c.expected, reference::Sign(c.x)));
  }
  for (const FaceForwardCase &c : FaceForwardCases()) {
    SCOPED_TRACE(c.what);
    ExpectSameVector(c.expected, reference::FaceForward(c.n, c.d));
  }
  for (const VectorCase &c : NormalisationCases()) {
    SCOPED_TRACE(c.what);
    ExpectSameVector(c.expected, reference::Normalised(c.a));
  }
  // Squaring a component can leave the range of a double: 1e155 squared is 1e310, past the largest
  // near 1.8e308, and 0x1p-1074 squared is 0. Either would lose the vector's length.
  for (const VectorCase &c : RescalingCases()) {
    SCOPED_TRACE(c.what);
    ExpectSameVector(c.expected, reference::Rescaled(c.a));
  }
}

TEST(ReferenceGrey, ASampleShadesAsItsStepsSay) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const double dnan = std::numeric_limits<double>::quiet_NaN();
  // The literal must keep its last digits: squaring 1.6 exactly gives the float just below, about
  // 0.05325444043, and the comparison is by bits.
  const float head_on = 0.053254444f; // ((1.6 - 1)/(1.6 + 1))^2 for the square of 1.6 in single precision
  SampleLine none;
  none.ior = 1.6f;
  const struct {
    const char *what;
    SampleLine sample;
    // The inverted grey has its own column because it is not 1 - plain throughout: a mirror goes
    // from 1 to 0, but a sample that shades black for a NaN or for want of volume data stays 0
    // both ways.
    float plain, inverted;
  } cases[] = {
      {"head on", VolumeSample(1.6f, 0, {0, 0, 1}, {0, 0, -1}), head_on, 0.9467456f},
      {"a back face", VolumeSample(1.6f, 0, {0, 0, -1}, {0, 0, -1}), head_on, 0.9467456f},
      {"vectors of any length", VolumeSample(1.6f, 0, {0, 0, 5}, {0, 0, -3}), head_on, 0.9467456f},
      {"a negative index", VolumeSample(-1.6f, 0, {0, 0, 1}, {0, 0, -1}), head_on, 0.9467456f},
      {"perpendicular: the cosine is 0", VolumeSample(1.6f, 0, {1, 0, 0}, {0, 0, -1}), 1.0f, 0.0f},
      {"a zero normal", VolumeSample(1.6f, 0, {0, 0, 0}, {0, 0, -1}), 1.0f, 0.0f},
      {"a zero direction", VolumeSample(1.6f, 0, {0, 0, 1}, {0, 0, 0}), 1.0f, 0.0f},
      {"matched media at grazing incidence reflect nothing", VolumeSample(1.0f, 0, {1, 0, 0}, {0, 0, -1}),
       0.0f, 1.0f},
      {"an index of 0 head on reflects all", VolumeSample(0.0f, 0, {0, 0, 1}, {0, 0, -1}), 1.0f, 0.0f},
      {"a square too large for single precision: a mirror", VolumeSample(1e20f, 0, {0, 0, 1}, {0, 0, -1}),
       1.0f, 0.0f},
      {"an infinite index: a mirror", VolumeSample(inf, 0, {0, 0, 1}, {0, 0, -1}), 1.0f, 0.0f},
      {"a NaN index: black", VolumeSample(nan, 0, {0, 0, 1}, {0, 0, -1}), 0.0f, 0.0f},
      {"a non-finite normal: black", VolumeSample(1.6f, 0, {dnan, 0, 1}, {0, 0, -1}), 0.0f, 0.0f},
      {"a normal whose square overflows, rescaled", VolumeSample(1.6f, 0, {0, 0, 1e155}, {0, 0, -1}), head_on,
       0.9467456f},
      {"a subnormal direction, rescaled", VolumeSample(1.6f, 0, {0, 0, 1}, {0, 0, -0x1p-1074}), head_on,
       0.9467456f},
      {"no volume data: black", none, 0.0f, 0.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, since the table is const and invert is switched on for the second half of the check.
    SampleLine sample = c.sample;
    EXPECT_EQ(Bits(c.plain), Bits(ReferenceGrey(sample))) << ReferenceGrey(sample);
    sample.invert = 1;
    EXPECT_EQ(Bits(c.inverted), Bits(ReferenceGrey(sample))) << ReferenceGrey(sample);
  }
}

TEST(ReferenceGrey, GivesTheBitsOfThePluginsOwnCode) {
  // The same sample set the validator draws, at many times its size, each
  // with invert off and on, through Output's steps in each encoding this
  // processor runs.
  std::vector<std::pair<const char *, Vector (*)(const ChannelData *, LReal, Bool)>> encodings = {
      {"SSE2", [](const ChannelData *cd, LReal ior_squared, Bool invert) {
         return SampleGrey(cd, ior_squared, invert);
       }}};
#if ORVANE_HAS_VEX
  // The macro decides whether the VEX copy is built in, RunsVex whether this processor can execute
  // it; without the second check the test could die on an illegal instruction.
  if (RunsVex()) encodings.push_back({"VEX", SampleGreyVex});
#endif
  std::vector<SampleLine> samples = EdgeCaseSamples();
  const std::vector<SampleLine> random = RandomSamples(31, 300000);
  samples.insert(samples.end(), random.begin(), random.end());
  size_t differed = 0;
  for (SampleLine sample : samples) {
    // Built once for both settings of invert, which reaches the plug-in's code as an argument of
    // its own. The records must outlive the calls, which are handed a pointer into them.
    const SampleRecords records = RecordsOf(sample);
    // Rounded to single precision before it is widened for the call, as the grey's last bit
    // depends on it. An index of 1e20 becomes infinity here, though its square would fit a double.
    const float square = sample.ior * sample.ior;
    for (const int32_t invert : {0, 1}) {
      sample.invert = invert;
      const float expected = ReferenceGrey(sample);
      for (const auto &[encoding, grey_of] : encodings) {
        const Vector module = grey_of(ApiRecord(&records.channel), static_cast<double>(square), invert);
        // Bits rather than ==, so that 0 and -0 count as different; all three channels must carry
        // the one grey.
        if (Bits(module.x) == Bits(expected) && Bits(module.y) == Bits(expected) &&
            Bits(module.z) == Bits(expected))
          continue;
        // Prints the first five mismatches only, but counts on, so the final check still gives the
        // full number.
        if (++differed <= 5)
          ADD_FAILURE() << SampleLineText(sample) << ": the plug-in's " << encoding << " copy gives "
                        << module.x << ", the reference " << expected;
      }
    }
  }
  // The total counts each sample twice, for invert off and on, while a mismatch is counted once
  // per encoding.
  EXPECT_EQ(0u, differed) << "of " << 2 * samples.size() << " samples";
}

} // namespace
} // namespace orvane::test
