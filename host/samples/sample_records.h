// The render records of one shading sample, laid out as a renderer hands
// them to a shader (the channel data, the volume data of the surface point,
// the ray that hit it), and the render's set-up as InitRender is handed it.
// Every command, check and benchmark that calls Output makes its records
// here, so that all of them hand the module what a render hands it: a
// geometric normal and a point of their own beside the shading normal, and a
// null ray where the sample has none.
#ifndef ORVANE_HOST_SAMPLES_SAMPLE_RECORDS_H
#define ORVANE_HOST_SAMPLES_SAMPLE_RECORDS_H

#include <cstdint>

#include "orvane_abi.h"
#include "samples/sample_lines.h"

namespace orvane {

// What a renderer knows of the surface point one sample lies on.
struct SurfaceHit {
  OrvLVector point;            // where the ray meets the surface
  OrvLVector geometric_normal; // the surface's own normal there; any length
  OrvLVector shading_normal;   // the normal the shader is to use; any length
  OrvLVector ray_origin;       // where the ray starts
  OrvLVector direction;        // the ray's, from the viewer into the scene; any length
  bool has_ray = true;         // false: the volume data holds a null ray
};

// The render's time in seconds and its frame rate: every sample's t, and
// the set-up's.
inline constexpr double kRenderTime = 1.25;
inline constexpr int32_t kRenderFps = 24;
// The texture coordinates every sample carries.
inline constexpr OrvVector kSampleUvw = {0.25f, 0.625f, 0.0f};
// The centre of the sphere a sample line's surface point lies on.
inline constexpr OrvLVector kSurfaceCentre = {0.5, -1.5, -4.0};

struct SampleRecords {
  // A sample without volume data.
  SampleRecords();
  // A sample on a surface.
  explicit SampleRecords(const SurfaceHit &hit);

  // The records point into each other, so they stay where they are; a
  // function returns them as a prvalue, which is built in place.
  SampleRecords(const SampleRecords &) = delete;
  SampleRecords &operator=(const SampleRecords &) = delete;

  OrvRay ray;
  OrvVolumeData volume;
  OrvChannelData channel;
};

// The surface a sample line with volume data stands for, as a render with
// bump mapping gives it. The line's normal is the shading normal N; the
// geometric normal is N tilted by N × (1/8, -1/4, 3/16), up to 19 degrees
// away and as long as N or longer (N itself where N is parallel to that
// axis, or zero); the point lies on a sphere about kSurfaceCentre, the
// geometric normal away from it, as a preview's spheres have their points;
// the ray starts one direction before the point.
SurfaceHit HitOf(const SampleLine &sample);

// The records of a sample line: without volume data where it has none, else
// HitOf's.
SampleRecords RecordsOf(const SampleLine &sample);

// The set-up InitRender is handed, from read-only memory: a module that
// writes into it faults at the write.
const OrvRenderSetup &RenderSetup();

} // namespace orvane

#endif
