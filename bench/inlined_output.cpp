// The shader's own Output, linked into the benchmark from the shader's source
// built with the module's arithmetic flags, called directly: what a sample
// costs without the trip through c4d_main's entry points.
#include "bench_cases.h"
#include "c4d_api.h"
#include "orvane.h"

namespace orvane::bench {

namespace {

// A node object with the snapshot of a new node: index 1.6, invert off.
FresnelData &Shader() {
  static FresnelData data;
  return data;
}

} // namespace

float InlinedOutput(const OrvChannelData &cd) {
  return Shader().FresnelData::Output(nullptr, const_cast<ChannelData *>(ApiRecord(&cd))).x;
}

} // namespace orvane::bench
