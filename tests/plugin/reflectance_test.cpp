// The reflectance functions and vector operations of the shader, bit for
// bit, and the two encodings of Output's steps for one sample, from the
// plug-in's own headers built with the module's arithmetic flags.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "api_vector.h"
#include "c4d_api.h"
#include "instruction_set.h"
#include "reflectance.h"
#include "reflectance_cases.h"
#include "sample_grey.h"
#include "samples/sample_generator.h"
#include "samples/sample_records.h"
#include "support/splitmix.h"
#include "test_support.h"

namespace orvane::test {
namespace {

#define EXPECT_SAME_DOUBLE(expected, ...) EXPECT_TRUE(SameDouble((expected), (__VA_ARGS__)))

// A view vector at cosine c to the normal (0, 0, 1), so that V · N is exactly c.
LVector ApiViewAt(double c) { return ApiVector(ViewAt(c)); }

const LVector kUp{0.0, 0.0, 1.0};

TEST(Fresnel, GivesTheReflectanceBitForBit) {
  for (const FresnelCase &c : FresnelCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_SAME_DOUBLE(c.expected, Fresnel(ApiViewAt(c.c), kUp, c.ior_squared));
  }
}

TEST(Fresnel, TakesTheLimitWhereARatioIsZeroOverZero) {
  // Matched media at grazing incidence reflect nothing, also when the cosine
  // is so small that its square underflows.
  EXPECT_SAME_DOUBLE(0.0, Fresnel(ApiViewAt(0.0), kUp, 1.0));
  EXPECT_SAME_DOUBLE(0.0, Fresnel(LVector{1.0, 0.0, 1e-170}, kUp, 1.0));
  // An index of 0 at normal incidence reflects everything.
  EXPECT_SAME_DOUBLE(1.0, Fresnel(ApiViewAt(1.0), kUp, 0.0));
}

TEST(Fresnel, TheCommonPathGivesTheBitsOfTheReferenceSteps) {
  // The common path normalises the normal twice beside the direction instead
  // of after turning it; wherever Output takes it, the reflectance must be
  // the same, bit for bit, as normalise, FaceForward, normalise again and
  // Fresnel taken in that order. ReferenceReflectance, which the uncommon
  // samples take, must be those steps everywhere.
  std::vector<SampleLine> samples = EdgeCaseSamples();
  const std::vector<SampleLine> random = RandomSamples(99, 200000);
  samples.insert(samples.end(), random.begin(), random.end());
  size_t compared = 0;
  for (const SampleLine &sample : samples) {
    const LVector normal = ApiVector(sample.normal), direction = ApiVector(sample.direction);
    if (!sample.has_volume || !IsFinite(normal) || !IsFinite(direction)) continue;
    const float square = sample.ior * sample.ior;
    const double ior_squared = static_cast<double>(square);
    if (!IsFinite(ior_squared)) continue;
    const LVector D = Normalize(direction);
    const LVector U = Normalize(FaceForward(Normalize(normal), D));
    const double in_order = Fresnel(Negate(D), U, ior_squared);
    ASSERT_TRUE(SameDouble(in_order, ReferenceReflectance(normal, direction, ior_squared)))
        << SampleLineText(sample);
    const double nn = Dot(normal, normal), dd = Dot(direction, direction);
    if (IsCommonSample(nn, dd, ior_squared)) {
      ASSERT_TRUE(SameDouble(in_order, CommonReflectance(normal, nn, direction, dd, ior_squared)))
          << SampleLineText(sample);
    }
    ++compared;
  }
  EXPECT_GT(compared, 150000u);
}

TEST(Output, TheVexCopyGivesTheBitsOfTheSse2Copy) {
  // Output's steps compiled here in both encodings, as Output's own file
  // compiles them.
#if !ORVANE_HAS_VEX
  GTEST_SKIP() << "this build has no VEX copy of Output";
#else
  if (!RunsVex()) GTEST_SKIP() << "this processor or its system does not run AVX";
  std::vector<SampleLine> samples = EdgeCaseSamples();
  const std::vector<SampleLine> random = RandomSamples(7, 200000);
  samples.insert(samples.end(), random.begin(), random.end());
  for (const SampleLine &sample : samples) {
    const SampleRecords records = RecordsOf(sample);
    const ChannelData *cd = ApiRecord(&records.channel);
    const float square = sample.ior * sample.ior;
    for (const Bool invert : {FALSE, TRUE}) {
      const Vector sse2 = SampleGrey(cd, static_cast<double>(square), invert);
      const Vector vex = SampleGreyVex(cd, static_cast<double>(square), invert);
      ASSERT_TRUE(Bits(sse2.x) == Bits(vex.x) && Bits(sse2.y) == Bits(vex.y) && Bits(sse2.z) == Bits(vex.z))
          << SampleLineText(sample) << (invert ? " inverted" : "") << ": SSE2 gives " << sse2.x << ", VEX "
          << vex.x;
    }
  }
#endif
}

TEST(Fresnel, TheShortFormGivesTheBitsOfTheSteps) {
  // CommonFresnelAtCosine drops the k^2 terms and the root of k^2, and answers
  // 1 under total internal reflection; every (c, index) must give the bits of
  // the steps in full.
  const double inv133 = (1.0 / 1.33) * (1.0 / 1.33);
  std::vector<double> cosines = {
      0.0, -0.0, 1.0, 0.5, 0.1, 1e-300, -0x1p-54, 0x1p-54, -1e-20, 0.8, 1.0 / std::sqrt(3.25)};
  std::vector<double> indices = {0.0,    1.0,  2.56,  2.25, 4.0,      0.5625,
                                 inv133, 0.75, 1e-30, 1e30, 0x1p-149, 1e77};
  SplitMix64 random{12};
  for (int i = 0; i < 2000; ++i) cosines.push_back(random.Unit());
  for (int i = 0; i < 200; ++i)
    indices.push_back(std::ldexp(random.Unit(), static_cast<int>(random.Below(40)) - 20));
  for (const double ior_squared : indices)
    for (const double c : cosines)
      ASSERT_TRUE(SameDouble(FresnelAtCosine(c, ior_squared), CommonFresnelAtCosine(c, ior_squared)))
          << "c " << ShowDouble(c) << ", index squared " << ShowDouble(ior_squared);
}

TEST(Normalisation, TheTableNearOneHoldsWhatTheInstructionsGive) {
  // Every entry is 1 / Sqrt(q) for its q, as the two instructions round it;
  // beside the table the instructions themselves answer.
  for (int k = -40; k < 40; ++k) {
    SCOPED_TRACE(k);
    const double q = FromBits(kBitsOfOne + static_cast<uint64_t>(static_cast<int64_t>(k)));
    EXPECT_SAME_DOUBLE(1.0 / Sqrt(q), ReciprocalLength(q));
    if (k >= -kNearOneBelow && k < 32 - kNearOneBelow) {
      EXPECT_SAME_DOUBLE(1.0 / Sqrt(q), kReciprocalRootsNearOne[k + kNearOneBelow]);
    }
  }
}

TEST(Sign, GivesMinusOneZeroOrOne) {
  for (const SignCase &c : SignCases()) {
    SCOPED_TRACE(ShowDouble(c.x));
    EXPECT_SAME_DOUBLE(c.expected, Sign(c.x));
  }
}

void ExpectSameVector(const LVector &expected, const LVector &seen) {
  EXPECT_SAME_DOUBLE(expected.x, seen.x);
  EXPECT_SAME_DOUBLE(expected.y, seen.y);
  EXPECT_SAME_DOUBLE(expected.z, seen.z);
}

TEST(Normalisation, VectorsOfExtremeLengthAreRescaledByAPowerOfTwo) {
  for (const VectorCase &c : RescalingCases()) {
    SCOPED_TRACE(c.what);
    ExpectSameVector(ApiVector(c.expected), Rescaled(ApiVector(c.a)));
  }
}

TEST(FaceForward, TurnsTheNormalAgainstTheRay) {
  for (const FaceForwardCase &c : FaceForwardCases()) {
    SCOPED_TRACE(c.what);
    ExpectSameVector(ApiVector(c.expected), FaceForward(ApiVector(c.n), ApiVector(c.d)));
  }
}

TEST(Normalisation, MultipliesByTheReciprocalOfTheLength) {
  for (const VectorCase &c : NormalisationCases()) {
    SCOPED_TRACE(c.what);
    ExpectSameVector(ApiVector(c.expected), Normalize(ApiVector(c.a)));
  }
}

TEST(VectorOperations, RoundInTheirOrder) {
  // (x·x + y·y) + z·z: with the z product added last, 1 + 1e-16 - 1 is lost
  // in a way that another order would not lose.
  const LVector a{1.0, 1e-16, -1.0};
  EXPECT_SAME_DOUBLE((1.0 + 1e-16) - 1.0, Dot(a, LVector{1.0, 1.0, 1.0}));
  ExpectSameVector({-1.0, -0.0, 0.0}, Negate(LVector{1.0, 0.0, -0.0}));
  ExpectSameVector({0.30000000000000004, -0.0, 0.0}, Scale(LVector{0.1, -0.0, 0.0}, 3.0));
  EXPECT_SAME_DOUBLE(5.0, Length(LVector{3, 4, 0}));
}

} // namespace
} // namespace orvane::test
