#include "bench_samples.h"

#include <cmath>
#include <cstdint>

#include "samples/unit_ball.h"
#include "support/splitmix.h"
#include "support/vec3.h"

namespace orvane::bench {

namespace {

// Uniform over the unit sphere: a point of the ball, made unit length.
OrvLVector OnSphere(SplitMix64 &r) {
  const OrvLVector v = InUnitBall(r, 1e-4);
  return Scale(v, 1.0 / std::sqrt(Dot(v, v)));
}

} // namespace

BenchSamples::BenchSamples() {
  SplitMix64 r{4096};
  for (size_t i = 0; i < kSamples; ++i) {
    OrvLVector n = OnSphere(r), d = OnSphere(r);
    if (i % 32 == 0) {
      // Near grazing: the direction tilted just off the surface.
      d = Add(Sub(d, Scale(n, Dot(n, d))), Scale(n, 1e-3));
    }
    if (i % 4 == 1) {
      const double scale = 0.1 + 10.0 * (r.Signed() + 1.0);
      n = Scale(n, scale);
      d = Scale(d, 3.0);
    }
    // The records of the sample line, whose index and switch are the node's.
    records_.push_back(std::make_unique<SampleRecords>(HitOf(VolumeSample(0.0f, 0, n, d))));
  }
}

const BenchSamples &Samples() {
  static const BenchSamples samples;
  return samples;
}

} // namespace orvane::bench
