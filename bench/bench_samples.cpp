#include "bench_samples.h"

#include <cmath>
#include <cstdint>

#include "splitmix.h"

namespace orvane::bench {

namespace {

// Uniform over the unit sphere, by rejection.
OrvLVector OnSphere(SplitMix64 &r) {
  while (true) {
    const OrvLVector v{r.Signed(), r.Signed(), r.Signed()};
    const double l = v.x * v.x + v.y * v.y + v.z * v.z;
    if (l > 1e-4 && l <= 1.0) {
      const double s = 1.0 / std::sqrt(l);
      return OrvLVector{v.x * s, v.y * s, v.z * s};
    }
  }
}

} // namespace

BenchSamples::BenchSamples() {
  SplitMix64 r{4096};
  for (size_t i = 0; i < kSamples; ++i) {
    OrvLVector n = OnSphere(r), d = OnSphere(r);
    if (i % 32 == 0) {
      // Near grazing: the direction tilted just off the surface.
      const double k = n.x * d.x + n.y * d.y + n.z * d.z;
      d = OrvLVector{d.x - k * n.x + 1e-3 * n.x, d.y - k * n.y + 1e-3 * n.y, d.z - k * n.z + 1e-3 * n.z};
    }
    if (i % 4 == 1) {
      const double scale = 0.1 + 10.0 * (r.Signed() + 1.0);
      n = OrvLVector{n.x * scale, n.y * scale, n.z * scale};
      d = OrvLVector{d.x * 3.0, d.y * 3.0, d.z * 3.0};
    }
    records_.push_back(std::make_unique<SampleRecords>(n, d));
  }
}

const BenchSamples &Samples() {
  static const BenchSamples samples;
  return samples;
}

} // namespace orvane::bench
