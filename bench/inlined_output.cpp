// The shader's own Output, linked into the benchmark from the shader's source
// built with the module's arithmetic flags, called directly: what a sample
// costs without the trip through c4d_main's entry points.
#include "bench_cases.h"
#include "bench_samples.h"
#include "c4d_api.h"
#include "orvane.h"
#include "reflectance.h"

namespace orvane::bench {

namespace {

// A node object with the snapshot of a new node: index 1.6, invert off, and
// Output in the encoding the module chooses on this machine.
FresnelData &Shader() {
  static FresnelData data = [] {
    ChooseOutputEncoding();
    return FresnelData();
  }();
  return data;
}

} // namespace

float InlinedOutput(const OrvChannelData &cd) {
  return Shader().FresnelData::Output(nullptr, const_cast<ChannelData *>(ApiRecord(&cd))).x;
}

float ArithmeticAlone(const OrvLVector &normal, const OrvLVector &direction, double ior_squared) {
  const LVector n{normal.x, normal.y, normal.z}, v{direction.x, direction.y, direction.z};
  const LReal nn = Dot(n, n), dd = Dot(v, v);
  return static_cast<float>(IsCommonSample(nn, dd, ior_squared) ? CommonReflectance(n, nn, v, dd, ior_squared)
                                                                : 0.0);
}

} // namespace orvane::bench
