// The grey of one shading sample from the records the host hands Output:
// the common path of sample_reflectance.h where the sample takes it, the
// uncommon path with every guard otherwise, then invert and the clamp.
// SampleGrey is inlined into each function that calls it, and so compiled
// in that function's encoding (instruction_set.h).
#ifndef ORVANE_SOURCE_SAMPLE_GREY_H
#define ORVANE_SOURCE_SAMPLE_GREY_H

#include "c4d.h"
#include "instruction_set.h"
#include "sample_reflectance.h"
#include "uncommon_reflectance.h"

// x clamped into [0, 1], as the max and min instructions take it: a grey is
// never NaN or -0 here, where the two forms would differ. Written as the
// comparisons, which the compiler may take as branches: a predicted branch
// adds nothing to the sample's chain of dependent steps, the instructions do.
static inline LReal ClampUnit(LReal x) {
  const LReal at_least_zero = x > 0.0 ? x : 0.0;
  return at_least_zero < 1.0 ? at_least_zero : 1.0;
}

// The grey of a reflectance: one minus it when inverted, clamped, since
// rounding near grazing incidence can leave it a hair outside [0, 1].
static ORVANE_ALWAYS_INLINE Vector GreyOf(LReal reflectance, Bool invert) {
  const LReal grey = invert ? 1.0 - reflectance : reflectance;
  return Grey(static_cast<Real>(ClampUnit(grey)));
}

// The samples the common path does not take: with every guard, out of line,
// one copy for both encodings.
static inline ORVANE_NOINLINE Vector UncommonGrey(const LVector &normal, const LVector &direction,
                                                  LReal ior_squared, Bool invert) {
  if (!HasReflectance(normal, direction, ior_squared)) return Grey(0.0f);
  return GreyOf(UncommonReflectance(normal, direction, ior_squared), invert);
}

// A sample's grey from its records, compiled into the function it is inlined
// in, and so in that function's encoding.
static ORVANE_ALWAYS_INLINE Vector SampleGrey(const ChannelData *cd, LReal ior_squared, Bool invert) {
  const VolumeData *vd = cd->vd;
  // No surface, or nothing to compute a grey from: black.
  if (vd == nullptr || vd->ray == nullptr) return Grey(0.0f);
  const LVector &normal = vd->bumpn, &direction = vd->ray->v;
  const LReal nn = Dot(normal, normal), dd = Dot(direction, direction);
  if (IsCommonSample(nn, dd, ior_squared))
    return GreyOf(SampleReflectanceFast(normal, nn, direction, dd, ior_squared), invert);
  return UncommonGrey(normal, direction, ior_squared, invert);
}

#endif
