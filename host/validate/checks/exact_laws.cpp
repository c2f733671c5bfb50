#include "validate/checks/exact_laws.h"

#include <cmath>
#include <limits>
#include <optional>

#include "shader/exact_grey.h"
#include "support/bits.h"
#include "validate/checks/shading_checks.h"

namespace orvane {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr float kLargestFloat = std::numeric_limits<float>::max();

// Each sample at each index, invert off and on, against the grey the law
// gives it: expected(invert), the same for every sample and index.
template <typename Samples, typename Indices>
Verdict EveryGreyIs(LawTrial &trial, const Law &law, const Indices &indices, const Samples &samples,
                    float plain, float inverted) {
  for (const float n : indices) {
    for (int32_t invert = 0; invert < 2; ++invert) {
      const OneRender render = trial.Render(n, invert);
      const float expected = invert != 0 ? inverted : plain;
      for (const SampleLine &sample : samples) {
        const OrvVector seen = render.Shade(sample);
        if (!Near(law.tolerance, expected, seen)) return Broken(render, sample, expected, seen);
      }
    }
  }
  return std::nullopt;
}

} // namespace

Verdict AnglesOfIncidence(LawTrial &trial, const Law &law) {
  for (const float n : Indices()) {
    const OneRender render = trial.Render(n);
    // Directions at 30, 45 and 60 degrees to the normal (0, 0, 1), and at
    // Brewster's angle, whose tangent is n: the module normalises them, and
    // the exact grey is that of the vectors as they are.
    const SampleLine samples[] = {
        Sample({0, 0, 1}, {0.5, 0, -std::sqrt(0.75)}), Sample({0, 0, 1}, {1, 0, -1}),
        Sample({0, 0, 1}, {std::sqrt(0.75), 0, -0.5}), Sample({0, 0, 1}, {n, 0, -1})};
    for (const SampleLine &sample : samples) {
      const std::optional<GreyBounds> exact = ExactGrey(render.AsRun(sample));
      if (!exact) continue;
      const OrvVector seen = render.Shade(sample);
      const std::optional<uint64_t> outside = UnitsOutside(seen.x, *exact);
      if (IsGrey(seen) && outside && static_cast<double>(*outside) <= law.tolerance.amount) continue;
      const float nearer = seen.x < exact->low ? exact->low : exact->high;
      return Fault{BoundsText(*exact) + " for " + render.Line(sample), SeenGrey(seen, nearer)};
    }
  }
  return std::nullopt;
}

Verdict OverflowingSquares(LawTrial &trial, const Law &law) {
  const float indices[] = {0x1p64f, 0x1.000002p64f, 1e30f, kLargestFloat, -kLargestFloat};
  // Head-on, at 30, 45 and 60 degrees and at 80, far from grazing, where a
  // finite square this large would leave the reflectance 1 to within
  // rounding too.
  const SampleLine samples[] = {Sample({0, 0, 1}, {0, 0, -1}), Sample({0, 0, 1}, {0.5, 0, -std::sqrt(0.75)}),
                                Sample({0, 0, 2}, {3, 0, -3}), Sample({0, 0.6, 0.8}, {0, 0.8, -0.5}),
                                Sample({0, 0, 1}, {0.98480775301220802, 0, -0.17364817766693041})};
  return EveryGreyIs(trial, law, indices, samples, 1.0f, 0.0f);
}

Verdict WithoutARay(LawTrial &trial, const Law &law) {
  const float indices[] = {1.6f, 0.5f, 1.0f, 0.0f, 10.0f, 0x1p64f};
  // No volume data; and volume data whose ray is null, on a normal of each
  // kind the shader meets: of unit length, long, zero and not finite.
  const SampleLine samples[] = {SampleLine{},
                                RaylessSample(0.0f, 0, {0, 0, 1}),
                                RaylessSample(0.0f, 0, {0.6, 0, -0.8}),
                                RaylessSample(0.0f, 0, {0, 0x1p1000, 0}),
                                RaylessSample(0.0f, 0, {0, 0, 0}),
                                RaylessSample(0.0f, 0, {kNaN, 0, 1})};
  return EveryGreyIs(trial, law, indices, samples, 0.0f, 0.0f);
}

Verdict NonFiniteInput(LawTrial &trial, const Law &law) {
  const SampleLine vectors[] = {
      Sample({kNaN, 0, 1}, {0, 0, -1}),        Sample({0, -kNaN, 1}, {0, 0, -1}),
      Sample({0, 0, kNaN}, {0, 0, -1}),        Sample({0, 0, 1}, {kNaN, 0, -1}),
      Sample({0, 0, 1}, {0, 0, kNaN}),         Sample({kInfinity, 0, 1}, {0, 0, -1}),
      Sample({0, 0, -kInfinity}, {0, 0, -1}),  Sample({0, 0, 1}, {0, kInfinity, -1}),
      Sample({0, 0, 1}, {0, 0, -kInfinity}),   Sample({kInfinity, kInfinity, kInfinity}, {0, 0, -1}),
      Sample({0, 0, 1}, {kNaN, kNaN, kNaN}),   Sample({0, 0, 0}, {0, 0, kNaN}),
      Sample({0x1p1000, 0, kNaN}, {0, 0, -1}), Sample({0, 0, 1}, {1e-320, kInfinity, 0})};
  const float vector_indices[] = {1.6f, 0.75f, 1.0f, 0x1p64f};
  if (Verdict breach = EveryGreyIs(trial, law, vector_indices, vectors, 0.0f, 0.0f)) return breach;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float nan_indices[] = {nan, -nan};
  const SampleLine finite[] = {Sample({0, 0, 1}, {0, 0, -1}), Sample({0, 0.6, 0.8}, {0.3, 0.2, -0.9}),
                               Sample({0, 0, 1}, {1, 0, 0}), Sample({0, 0, 0}, {0, 0, -1})};
  return EveryGreyIs(trial, law, nan_indices, finite, 0.0f, 0.0f);
}

} // namespace orvane
