// Output's steps for one sample, from the channel data to the grey, in both
// encodings of the instructions (instruction_set.h): SampleGrey, inlined
// into whatever calls it and so compiled in that function's encoding, and
// SampleGreyVex, the same steps compiled for VEX. FresnelData::Output runs
// one of them; the tests hold the two to the same bits.
#ifndef ORVANE_SOURCE_SAMPLE_GREY_H
#define ORVANE_SOURCE_SAMPLE_GREY_H

#include "c4d.h"
#include "compiler.h"
#include "reflectance.h"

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
static ORVANE_NOINLINE Vector UncommonGrey(const LVector &normal, const LVector &direction, LReal ior_squared,
                                           Bool invert) {
  if (!HasReflectance(normal, direction, ior_squared)) return Grey(0.0f);
  return GreyOf(UncommonReflectance(normal, direction, ior_squared), invert);
}

// The grey of one sample for a node whose snapshot is ior_squared and
// invert: black without a surface or a ray; else the reflectance by the
// common path where the squared lengths and the index allow it, by the
// uncommon one otherwise; then invert and the clamp.
static ORVANE_ALWAYS_INLINE Vector SampleGrey(const ChannelData *cd, LReal ior_squared, Bool invert) {
  const VolumeData *vd = cd->vd;
  if (vd == nullptr || vd->ray == nullptr) return Grey(0.0f);
  const LVector &normal = vd->bumpn, &direction = vd->ray->v;
  const LReal nn = Dot(normal, normal), dd = Dot(direction, direction);
  if (IsCommonSample(nn, dd, ior_squared))
    return GreyOf(CommonReflectance(normal, nn, direction, dd, ior_squared), invert);
  return UncommonGrey(normal, direction, ior_squared, invert);
}

#if ORVANE_HAS_VEX
// The same steps encoded in VEX, without the copies SSE2 needs to keep an
// operand: fewer instructions a sample, so that more of the next sample's
// work fits beside this one's chain of roots and divisions. Only for a
// processor and a system that run it (RunsVex).
static ORVANE_VEX_ENCODED ORVANE_NOINLINE Vector SampleGreyVex(const ChannelData *cd, LReal ior_squared,
                                                               Bool invert) {
  return SampleGrey(cd, ior_squared, invert);
}
#endif

#endif
