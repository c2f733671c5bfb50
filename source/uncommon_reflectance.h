// The reflectance of every sample the common path (sample_reflectance.h)
// does not take: a zero, non-finite or extreme vector, or an index whose
// square is not finite. Every guard lives here, in the order Output meets
// them.
#ifndef ORVANE_SOURCE_UNCOMMON_REFLECTANCE_H
#define ORVANE_SOURCE_UNCOMMON_REFLECTANCE_H

#include "sample_reflectance.h"

// ------------------------------------------- vectors of extreme length ---

// 2^k for k from -1022 to 1023.
static inline LReal PowerOfTwo(int k) { return FromBits(static_cast<uint64_t>(k + 1023) << 52); }

// The exponent e with |x| = f·2^e, 0.5 <= f < 1, for finite nonzero x, from
// its bits; a subnormal is first scaled up by 2^54, which is exact.
static inline int ExponentOf(LReal x) {
  const uint64_t bits = BitsOf(x) & 0x7FFFFFFFFFFFFFFFull;
  if (bits >= kBitsOfSmallestNormal) return static_cast<int>(bits >> 52) - 1022;
  return static_cast<int>((BitsOf(x * 0x1p54) & 0x7FFFFFFFFFFFFFFFull) >> 52) - 1022 - 54;
}

// a brought to a length normalisation can take: when its squared length is
// infinite or below 2^-1022 while its components are finite and not all
// zero, each component is multiplied by 2^s, s = -e for the exponent e of
// the largest |component|, as two exact multiplications by 2^floor(s/2) and
// 2^(s - floor(s/2)). Any other vector is returned as it is.
static inline LVector Rescaled(const LVector &a) {
  const LReal squared = Dot(a, a);
  if (!(squared < 0x1p-1022 || squared > kLargestDouble) || !IsFinite(a)) return a;
  const LReal largest = Abs(a.x) > Abs(a.y) ? (Abs(a.x) > Abs(a.z) ? Abs(a.x) : Abs(a.z))
                                            : (Abs(a.y) > Abs(a.z) ? Abs(a.y) : Abs(a.z));
  if (largest == 0.0) return a;
  const int s = -ExponentOf(largest);
  const int half = s >= 0 ? s / 2 : -((1 - s) / 2); // floor(s / 2)
  return (a * PowerOfTwo(half)) * PowerOfTwo(s - half);
}

// ------------------------------------------------------- the guards ---

// Whether every component of both vectors is finite: x·0 is NaN exactly
// when x is infinite or NaN, and a NaN anywhere makes the sum NaN. One sum
// of six products, not six tests, since this runs on every sample off the
// common path and the sum needs no branch per component.
static inline bool AllFinite(const LVector &a, const LVector &b) {
  const LReal zeros = ((a.x * 0.0 + a.y * 0.0) + (a.z * 0.0 + b.x * 0.0)) + (b.y * 0.0 + b.z * 0.0);
  return zeros == 0.0;
}

// Whether the sample has a reflectance at all: its vectors finite and its
// index's square a number. Without one its grey is black, inverted or not.
static inline bool HasReflectance(const LVector &normal, const LVector &direction, LReal ior_squared) {
  return AllFinite(normal, direction) && !IsNaN(ior_squared);
}

// The reflectance of a sample that has one and is not common. Not inline:
// the common path stays small without it.
[[maybe_unused]] static LReal UncommonReflectance(const LVector &normal, const LVector &direction,
                                                  LReal ior_squared) {
  // An index so large that its square overflowed: a perfect mirror.
  if (!IsFinite(ior_squared)) return 1.0;
  return SampleReflectance(Rescaled(normal), Rescaled(direction), ior_squared);
}

#endif
