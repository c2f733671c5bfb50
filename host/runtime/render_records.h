// The render records of one shading sample, laid out as a renderer hands
// them to a shader.
#ifndef ORVANE_HOST_RUNTIME_RENDER_RECORDS_H
#define ORVANE_HOST_RUNTIME_RENDER_RECORDS_H

#include "orvane_abi.h"

namespace orvane {

struct SampleRecords {
  // A sample without volume data.
  SampleRecords() = default;
  // A sample on a surface with this shading normal, hit by a ray in this
  // direction; neither needs to be of unit length.
  SampleRecords(const OrvLVector &normal, const OrvLVector &direction) {
    ray.v = direction;
    volume.n = normal;
    volume.bumpn = normal;
    volume.ray = &ray;
    channel.vd = &volume;
  }

  // The records point into each other, so they stay where they are.
  SampleRecords(const SampleRecords &) = delete;
  SampleRecords &operator=(const SampleRecords &) = delete;

  OrvRay ray{};
  OrvVolumeData volume{};
  OrvChannelData channel{};
};

} // namespace orvane

#endif
