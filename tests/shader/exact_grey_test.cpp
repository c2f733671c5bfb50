// The exact grey, which the laws of reflectance hold a module to where its
// bits may differ from the reference's: its rules and its worked values, its
// indifference to a vector's length, and its agreement with the host's
// reference, which derives the same grey by other steps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "samples/sample_generator.h"
#include "samples/unit_ball.h"
#include "shader/exact_grey.h"
#include "shader/reference_grey.h"
#include "support/bits.h"
#include "support/splitmix.h"

namespace orvane::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

SampleLine At(float ior, const OrvLVector &normal, const OrvLVector &direction, int32_t invert = 0) {
  return VolumeSample(ior, invert, normal, direction);
}

TEST(ExactGrey, GivesTheWorkedValuesAndTheRules) {
  const float no_grey = -1.0f; // the module's own choice: no exact grey
  const struct {
    const char *what;
    SampleLine sample;
    float low, high;
  } cases[] = {
      {"n = 1.5 head-on: 1/25", At(1.5f, {0, 0, 1}, {0, 0, -1}), 0.04f, 0.04f},
      {"n = 2 head-on: 1/9", At(2.0f, {0, 0, 2}, {0, 0, -5}), 1.0f / 9, 1.0f / 9},
      {"n = 1.5 at Brewster's angle: the s term alone, 25/338", At(1.5f, {0, 0, 1}, {1.5, 0, -1}),
       25.0f / 338, 25.0f / 338},
      {"n = 0.75 at Brewster's angle: 0.0392", At(0.75f, {0, 0, 1}, {0.75, 0, -1}), 0.0392f, 0.0392f},
      {"n = 2 at 60 degrees", At(2.0f, {0, 0, 1}, {std::sqrt(0.75), 0, -0.5}), 0.16137659549713135f,
       0.16137659549713135f},
      {"n = 1.6 head-on: squared exactly and in single precision", At(1.6f, {0, 0, 1}, {0, 0, -1}),
       0.05325444042682648f, 0.053254444152116776f},
      {"n = 1.6 head-on, inverted: one float", At(1.6f, {0, 0, 1}, {0, 0, -1}, 1), 0.9467455744743347f,
       0.9467455744743347f},
      {"n = 0.5 past the critical angle", At(0.5f, {0, 0, 1}, {1, 0, -1}), 1.0f, 1.0f},
      {"a normal perpendicular to the ray", At(1.6f, {0, 0, 1}, {1, 0, 0}), 1.0f, 1.0f},
      {"a zero normal, inverted", At(1.6f, {0, 0, 0}, {1, 0, -1}, 1), 0.0f, 0.0f},
      {"a zero direction", At(0.9f, {0, 0, 1}, {0, 0, 0}), 1.0f, 1.0f},
      {"an index whose square overflows: a mirror", At(0x1p64f, {0, 0, 1}, {0, 0, -1}), 1.0f, 1.0f},
      {"the largest index, inverted", At(std::numeric_limits<float>::max(), {0, 0, 1}, {1, 0, -1}, 1), 0.0f,
       0.0f},
      {"a NaN component", At(1.6f, {kNaN, 0, 1}, {0, 0, -1}), 0.0f, 0.0f},
      {"an infinite component, inverted", At(1.6f, {0, 0, 1}, {0, kInf, -1}, 1), 0.0f, 0.0f},
      {"a NaN index, inverted", At(std::nanf(""), {0, 0, 1}, {0, 0, -1}, 1), 0.0f, 0.0f},
      {"no volume data, inverted", SampleLine{1.6f, 1, false, true, {}, {}}, 0.0f, 0.0f},
      {"a null ray, inverted", RaylessSample(1.6f, 1, {0, 0, 1}), 0.0f, 0.0f},
      {"n = 1 at a zero cosine: 0/0", At(1.0f, {0, 0, 1}, {1, 0, 0}), no_grey, no_grey},
      {"n = 0 head-on: 0/0", At(0.0f, {0, 0, 1}, {0, 0, -1}), no_grey, no_grey},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<GreyBounds> bounds = ExactGrey(c.sample);
    if (c.low == no_grey) {
      EXPECT_FALSE(bounds);
      continue;
    }
    ASSERT_TRUE(bounds);
    EXPECT_EQ(Bits(c.low), Bits(bounds->low)) << bounds->low;
    EXPECT_EQ(Bits(c.high), Bits(bounds->high)) << bounds->high;
  }
}

TEST(ExactGrey, DoesNotSeeTheLengthsOfTheVectors) {
  // Components of few bits, so that even subnormal ones are exact.
  const SampleLine unit = At(1.33f, {0, 3, 4}, {3, -2, -5});
  for (const double scale : {0x1p-1070, 0x1p-1000, 0x1p-520, 0x1p520, 0x1p1000, 0x1p1020}) {
    SCOPED_TRACE(scale);
    for (const bool normal : {true, false}) {
      SampleLine scaled = unit;
      OrvLVector &v = normal ? scaled.normal : scaled.direction;
      v = OrvLVector{v.x * scale, v.y * scale, v.z * scale};
      const std::optional<GreyBounds> a = ExactGrey(unit), b = ExactGrey(scaled);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(Bits(a->low), Bits(b->low));
      EXPECT_EQ(Bits(a->high), Bits(b->high));
    }
  }
}

// The host's reference squares the index in single precision, and so gives
// the exact grey's one end, to within the roundings of its steps: where the
// cosine is not small and the angle not near the critical one, whose slopes
// would magnify them.
TEST(ExactGrey, HoldsTheReferenceWithinTwoUnitsInTheLastPlace) {
  SplitMix64 random{2024};
  size_t tried = 0;
  for (int i = 0; i < 200000; ++i) {
    const float ior = static_cast<float>(0.2 + 9.8 * random.Unit());
    const SampleLine sample = At(ior, InUnitBall(random, 1e-6), InUnitBall(random, 1e-6), random.IntBelow(2));
    const OrvLVector &n = sample.normal, &d = sample.direction;
    const double c = std::fabs(n.x * d.x + n.y * d.y + n.z * d.z) /
                     std::sqrt((n.x * n.x + n.y * n.y + n.z * n.z) * (d.x * d.x + d.y * d.y + d.z * d.z));
    const double square = static_cast<double>(ior) * ior;
    if (c < 0.05 || std::fabs(square - (1 - c * c)) < 0.01) continue;
    ++tried;
    const std::optional<GreyBounds> bounds = ExactGrey(sample);
    ASSERT_TRUE(bounds);
    const float reference = ReferenceGrey(sample);
    const std::optional<uint64_t> outside = UnitsOutside(reference, *bounds);
    ASSERT_TRUE(outside);
    EXPECT_LE(*outside, 2u) << SampleLineText(sample) << ": the reference " << reference << ", exactly "
                            << BoundsText(*bounds);
  }
  EXPECT_GT(tried, 150000u);
}

// The host's reference is a module right within rounding: on every sample
// the generator draws, grazing, huge, subnormal and near 1 as they come, its
// grey lies within the bounds rounding allows, and wherever the exact grey
// is not the module's own choice.
TEST(ExactGrey, BoundsTheReferenceWithinRoundingOnEverySample) {
  std::vector<SampleLine> samples = EdgeCaseSamples();
  const std::vector<SampleLine> random = RandomSamples(31, 200000);
  samples.insert(samples.end(), random.begin(), random.end());
  size_t outside = 0;
  for (SampleLine sample : samples) {
    for (const int32_t invert : {0, 1}) {
      sample.invert = invert;
      const std::optional<GreyBounds> bounds = GreyWithinRounding(sample);
      if (!bounds) continue;
      const float reference = ReferenceGrey(sample);
      const std::optional<uint64_t> units = UnitsOutside(reference, *bounds);
      if (units && *units == 0) continue;
      if (++outside <= 5)
        ADD_FAILURE() << SampleLineText(sample) << ": the reference " << reference << ", within rounding "
                      << BoundsText(*bounds);
    }
  }
  EXPECT_EQ(0u, outside) << "of " << 2 * samples.size() << " samples";
}

} // namespace
} // namespace orvane::test
