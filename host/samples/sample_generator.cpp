#include "samples/sample_generator.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "samples/tried_indices.h"
#include "samples/unit_ball.h"
#include "support/splitmix.h"
#include "support/vec3.h"

namespace orvane {

namespace {

using Random = SplitMix64;

// A direction uniform over the sphere, of a random length up to 1.
OrvLVector RandomDirection(Random &r) { return InUnitBall(r, 1e-6); }

// A vector nearly perpendicular to n: grazing incidence.
OrvLVector NearlyPerpendicular(Random &r, const OrvLVector &n) {
  const OrvLVector a = RandomDirection(r);
  const double tilt = std::ldexp(r.Signed(), -r.IntBelow(60));
  return Add(Cross(a, n), Scale(n, tilt));
}

// The edges of the index's range and what lies just beyond them: its ends,
// their neighbours, the largest index whose square is finite in single
// precision, the smallest whose square overflows, and the largest of all.
float IndexAtAnEdge(Random &r) {
  const float low = kIndexRangeLow, high = kIndexRangeHigh;
  const float largest = std::numeric_limits<float>::max();
  const float edges[] = {low,
                         std::nextafter(low, 1.0f),
                         high,
                         std::nextafter(high, 0.0f),
                         std::nextafter(high, largest),
                         0x1.fffffep63f,
                         0x1p64f,
                         largest,
                         -largest};
  return edges[r.Below(sizeof edges / sizeof edges[0])];
}

// An index of refraction: for 7 samples in 16 drawn evenly over the range
// the description gives it, else at an edge of that range, near 1,
// negative, zero, tiny, huge or below 1 (the viewer in the denser medium).
float RandomOrExtremeIndex(Random &r) {
  switch (r.Below(16)) {
  case 0:
  case 1: return static_cast<float>(1.0 + std::ldexp(r.Signed(), -r.IntBelow(30))); // around 1
  case 2:
  case 3: return static_cast<float>(-(1.0 + 2.0 * r.Unit()));                     // negative
  case 4: return static_cast<float>(std::ldexp(r.Unit(), -r.IntBelow(140)));      // tiny
  case 5: return static_cast<float>(std::ldexp(1.0 + r.Unit(), r.IntBelow(127))); // huge
  case 6: return r.Below(2) ? 0.0f : -0.0f;
  case 7: return static_cast<float>(r.Unit()); // the viewer in the denser medium
  case 8: return IndexAtAnEdge(r);
  default:
    return static_cast<float>(kIndexRangeLow + (kIndexRangeHigh - kIndexRangeLow) * r.Unit()); // the range
  }
}

// A normal or a direction: mostly a random one, else zero, far longer or
// shorter than 1, subnormal or with a non-finite component.
OrvLVector RandomOrExtremeVector(Random &r) {
  const double inf = std::numeric_limits<double>::infinity();
  switch (r.Below(40)) {
  case 0:
  case 1: return OrvLVector{0, 0, 0};
  case 2:
  case 3: return Scale(RandomDirection(r), std::ldexp(1.0, r.IntBelow(2000) - 1000));
  case 4:
  case 5: return Scale(RandomDirection(r), 0x1p-1070);
  case 6: return OrvLVector{std::numeric_limits<double>::quiet_NaN(), r.Signed(), r.Signed()};
  case 7: return OrvLVector{r.Signed(), r.Below(2) ? inf : -inf, r.Signed()};
  default: return RandomDirection(r);
  }
}

// Every tried index at a grid of angles from head-on to grazing, each with
// invert off and on. The direction (2kN, 0, k^2 - N^2) meets the normal
// (0, 0, 1) at the angle 2 atan(k/N), for k from 0 to N: steps of 3.8
// degrees near the normal, narrowing to 1.9 near grazing. Both are turned
// by the rotation (4, 3; -3, 4)/5 about the y axis, so that the dot
// products add two terms; every component is an integer, exact on every
// platform, and neither vector is of unit length.
void AddAngleGrid(std::vector<SampleLine> &samples) {
  constexpr double kSteps = 30;
  std::vector<float> indices(std::begin(kTriedIndicesAboveOne), std::end(kTriedIndicesAboveOne));
  indices.insert(indices.end(), std::begin(kTriedIndicesBelowOne), std::end(kTriedIndicesBelowOne));
  for (const float ior : indices) {
    for (double k = 0; k <= kSteps; ++k) {
      const double x = 2 * k * kSteps, z = k * k - kSteps * kSteps;
      const OrvLVector normal{3, 0, 4}, direction{4 * x + 3 * z, 0, -3 * x + 4 * z};
      for (int32_t invert = 0; invert < 2; ++invert)
        samples.push_back(VolumeSample(ior, invert, normal, direction));
    }
  }
}

} // namespace

std::vector<SampleLine> EdgeCaseSamples() {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double dinf = std::numeric_limits<double>::infinity();
  const double dnan = std::numeric_limits<double>::quiet_NaN();
  const float fmax = std::numeric_limits<float>::max();
  const struct {
    float ior;
    OrvLVector n, d;
  } cases[] = {
      {1.6f, {0, 0, 1}, {0, 0, -1}},
      {1.6f, {0, 0, -1}, {0, 0, -1}},
      {1.6f, {0, 0, 5}, {0, 0, -3}},
      {1.6f, {1, 0, 0}, {0, 0, -1}},
      {1.6f, {0, 0, 0}, {0, 0, -1}},
      {1.6f, {0, 0, 1}, {0, 0, 0}},
      {-1.6f, {0, 0, 1}, {0, 0, -1}},
      {1.5f, {0, 0, 1}, {0, 0, -1}},
      {2.0f, {0, 0, 1}, {0, 0, -1}},
      {1.0f, {0, 0, 1}, {0, 0, -1}},
      {1.0f, {1, 0, 0}, {0, 0, -1}},
      {0.0f, {0, 0, 1}, {0, 0, -1}},
      {0.75f, {0, 1, 0.1}, {0, 0, -1}},
      {1.0f / 1.33f, {0, 0.7, 0.7}, {0, 0, -1}},
      {1e20f, {0, 0, 1}, {0, 0, -1}},
      {inf, {0, 0, 1}, {0, 0, -1}},
      {nan, {0, 0, 1}, {0, 0, -1}},
      {1.6f, {dnan, 0, 1}, {0, 0, -1}},
      {1.6f, {0, 0, 1}, {dinf, 0, -1}},
      {1.6f, {3, 4, 0}, {-4, 3, 0}},
      {1.6f, {0x1p-1074, 0, 0}, {0, 0, -1}},
      {1.6f, {1e300, 1e300, 1e300}, {0, 0, -1}},
      // Vectors whose squares overflow or underflow, and a subnormal one.
      {1.6f, {0, 0, 1e155}, {0, 0, -1}},
      {1.6f, {0, 0, 1}, {0, 0, -1e-170}},
      {1.6f, {0, 0, 0x1p-1074}, {0, 0, -1}},
      {1.6f, {0, 0, -3e-200}, {0, 0, 7e200}},
      // Near grazing: the re-normalised normal leaves a cosine of -2^-54.
      {1.6f,
       {0x1.a5a52e8137c64p-2, -0x1.a1554a6cc83bcp-2, -0x1.82f8caca14cf4p-2},
       {-0x1.c871bdce31021p-2, -0x1.633c1da61e79cp-2, -0x1.c8f221b41918dp-4}},
      // The top of the index's range, the largest index whose square is
      // finite in single precision, the smallest whose square overflows, and
      // the largest of all, at 45 degrees.
      {kIndexRangeHigh, {0, 0, 1}, {1, 0, -1}},
      {0x1.fffffep63f, {0, 0, 1}, {1, 0, -1}},
      {0x1p64f, {0, 0, 1}, {1, 0, -1}},
      {fmax, {0, 0, 1}, {1, 0, -1}},
      {-fmax, {0, 0, 1}, {1, 0, -1}},
  };
  std::vector<SampleLine> samples;
  for (const auto &c : cases)
    for (int32_t invert = 0; invert < 2; ++invert) samples.push_back(VolumeSample(c.ior, invert, c.n, c.d));
  for (int32_t invert = 0; invert < 2; ++invert) {
    SampleLine none;
    none.ior = 1.6f;
    none.invert = invert;
    samples.push_back(none);
    // A surface whose volume data holds a null ray, as a renderer may hand.
    samples.push_back(RaylessSample(1.6f, invert, OrvLVector{0, 0, 1}));
  }
  AddAngleGrid(samples);
  return samples;
}

std::vector<SampleLine> RandomSamples(uint64_t seed, size_t count) {
  Random r{seed};
  std::vector<SampleLine> samples;
  samples.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const float ior = RandomOrExtremeIndex(r);
    const int32_t invert = static_cast<int32_t>(r.Below(2));
    if (r.Below(50) == 0) {
      SampleLine none;
      none.ior = ior;
      none.invert = invert;
      samples.push_back(none);
      continue;
    }
    const OrvLVector d =
        r.Below(4) == 0 ? NearlyPerpendicular(r, RandomDirection(r)) : RandomOrExtremeVector(r);
    const OrvLVector n = r.Below(4) == 0 ? NearlyPerpendicular(r, d) : RandomOrExtremeVector(r);
    samples.push_back(VolumeSample(ior, invert, n, d));
  }
  return samples;
}

std::vector<SampleLine> SeededSamples(uint64_t seed, size_t count) {
  std::vector<SampleLine> samples = EdgeCaseSamples();
  const std::vector<SampleLine> random = RandomSamples(seed, count);
  samples.insert(samples.end(), random.begin(), random.end());
  return samples;
}

} // namespace orvane
