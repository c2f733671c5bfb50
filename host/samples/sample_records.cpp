#include "samples/sample_records.h"

#include <cstring>

#include "support/vec3.h"

namespace orvane {

namespace {

// The axis a sample line's shading normal is tilted about, in binary
// fractions so that the tilt of a normal of small integers is exact.
constexpr OrvLVector kBumpAxis = {0.125, -0.25, 0.1875};

constexpr OrvRenderSetup kRenderSetup = {static_cast<int32_t>(sizeof(OrvRenderSetup)), kRenderFps,
                                         kRenderTime};

} // namespace

SampleRecords::SampleRecords() {
  // Every byte set, padding too, so that the records compare as bytes.
  std::memset(&ray, 0, sizeof ray);
  std::memset(&volume, 0, sizeof volume);
  std::memset(&channel, 0, sizeof channel);
  channel.p = kSampleUvw;
  channel.t = kRenderTime;
}

SampleRecords::SampleRecords(const SurfaceHit &hit) : SampleRecords() {
  ray.p = hit.ray_origin;
  ray.v = hit.direction;
  volume.p = hit.point;
  volume.n = hit.geometric_normal;
  volume.bumpn = hit.shading_normal;
  volume.ray = hit.has_ray ? &ray : nullptr;
  channel.vd = &volume;
}

SurfaceHit HitOf(const SampleLine &sample) {
  SurfaceHit hit;
  hit.shading_normal = sample.normal;
  hit.geometric_normal = Add(sample.normal, Cross(sample.normal, kBumpAxis));
  hit.point = Add(kSurfaceCentre, hit.geometric_normal);
  hit.has_ray = sample.has_ray;
  hit.direction = sample.has_ray ? sample.direction : OrvLVector{0, 0, 0};
  hit.ray_origin = Sub(hit.point, hit.direction);
  return hit;
}

SampleRecords RecordsOf(const SampleLine &sample) {
  if (!sample.has_volume) return SampleRecords();
  return SampleRecords(HitOf(sample));
}

const OrvRenderSetup &RenderSetup() { return kRenderSetup; }

} // namespace orvane
