// The reflectance of the common shading sample, by the shortest steps that
// give the bits of normalise, FaceForward, normalise again and Fresnel taken
// in that order (fresnel.h): a path that carries only what the common sample
// needs. Every other sample takes the path with every guard
// (uncommon_reflectance.h).
#ifndef ORVANE_SOURCE_SAMPLE_REFLECTANCE_H
#define ORVANE_SOURCE_SAMPLE_REFLECTANCE_H

#include <stdint.h>

#include "fresnel.h"
#include "instruction_set.h"

// ------------------------------------------------------------- bits ---

#if defined(__GNUC__) || defined(__clang__)
#define ORVANE_COPY_BYTES __builtin_memcpy
#define ORVANE_LIKELY(condition) __builtin_expect((condition), 1)
#else
#include <string.h>
#define ORVANE_COPY_BYTES memcpy
#define ORVANE_LIKELY(condition) (condition)
#endif

static inline uint64_t BitsOf(LReal x) {
  uint64_t bits;
  ORVANE_COPY_BYTES(&bits, &x, sizeof bits);
  return bits;
}

static inline LReal FromBits(uint64_t bits) {
  LReal x;
  ORVANE_COPY_BYTES(&x, &bits, sizeof x);
  return x;
}

constexpr uint64_t kBitsOfOne = 0x3FF0000000000000ull;
constexpr uint64_t kBitsOfSmallestNormal = 0x0010000000000000ull; // 2^-1022
constexpr uint64_t kBitsOfLargest = 0x7FEFFFFFFFFFFFFFull;

// Whether x lies in [2^-1022, the largest double]: one comparison of its
// bits. Zero, subnormal, infinite and NaN squared lengths all fall outside.
static inline bool InNormalRange(LReal x) {
  return BitsOf(x) - kBitsOfSmallestNormal <= kBitsOfLargest - kBitsOfSmallestNormal;
}

// ------------------------------------------- the second normalisation ---

// 1 / Sqrt(q) as the two instructions round it, for the 32 squared lengths
// q whose bits lie from 16 below to 15 above those of 1.0: a vector
// normalised once has its squared length there. A test holds every entry to
// the instructions.
constexpr int kNearOneBelow = 16;
constexpr LReal kReciprocalRootsNearOne[32] = {
    0x1.0000000000004p+0,
    0x1.0000000000004p+0,
    0x1.0000000000004p+0,
    0x1.0000000000004p+0, // -16 to -13
    0x1.0000000000003p+0,
    0x1.0000000000003p+0,
    0x1.0000000000003p+0,
    0x1.0000000000003p+0, // -12 to -9
    0x1.0000000000002p+0,
    0x1.0000000000002p+0,
    0x1.0000000000002p+0,
    0x1.0000000000002p+0, // -8 to -5
    0x1.0000000000001p+0,
    0x1.0000000000001p+0,
    0x1.0000000000001p+0,
    0x1.0000000000001p+0, // -4 to -1
    0x1p+0,
    0x1p+0,
    0x1.ffffffffffffep-1,
    0x1.ffffffffffffep-1, // 0 to 3
    0x1.ffffffffffffcp-1,
    0x1.ffffffffffffcp-1,
    0x1.ffffffffffffap-1,
    0x1.ffffffffffffap-1, // 4 to 7
    0x1.ffffffffffff8p-1,
    0x1.ffffffffffff8p-1,
    0x1.ffffffffffff6p-1,
    0x1.ffffffffffff6p-1, // 8 to 11
    0x1.ffffffffffff4p-1,
    0x1.ffffffffffff4p-1,
    0x1.ffffffffffff2p-1,
    0x1.ffffffffffff2p-1, // 12 to 15
};

// The reciprocal of the length of a vector whose squared length is q > 0,
// as normalisation forms it: from the table when q is near 1, else by the
// root and the division.
static inline LReal ReciprocalLength(LReal q) {
  const uint64_t index = BitsOf(q) - (kBitsOfOne - kNearOneBelow);
  if (ORVANE_LIKELY(index < 32)) return kReciprocalRootsNearOne[index];
  return 1.0 / Sqrt(q);
}

// ----------------------------------------------------------- Fresnel ---

// FresnelAtCosine with the same bits in fewer steps. Under b < 0 (total
// internal reflection) g is 0, so each ratio has identical numerator and
// denominator, both at least k^2 > 0: the result is exactly 1, and so it is
// without k^2. Under b >= 0, g^2 = b and k^2 = 0 exactly, so the k^2 terms add
// exact zeros and the root is that of b itself.
static ORVANE_ALWAYS_INLINE LReal FresnelAtCosineFast(LReal c, LReal ior_squared) {
  ORVANE_EXPECTS(IsFinite(ior_squared));
  const LReal b = ior_squared - (1.0 - c * c);
  // Under b < 0, g = 0 makes each ratio x^2/x^2: exactly 1, and where x is 0,
  // the vanishing rule's 1 (the index is below 1 there).
  const LReal g = Sqrt(b > 0.0 ? b : 0.0);
  const LReal p = c * ior_squared;
  const LReal s_minus = c - g, s_plus = c + g;
  const LReal p_minus = p - g, p_plus = p + g;
  const LReal s_numerator = s_minus * s_minus, s_denominator = s_plus * s_plus;
  const LReal p_numerator = p_minus * p_minus, p_denominator = p_plus * p_plus;
  // Both denominators are squares: their product is positive unless one is
  // zero (or it underflows), the only case that can be 0/0, where the
  // boundary vanishes. There each ratio takes its own rule.
  if (!(s_denominator * p_denominator > 0.0)) {
    const LReal vanishing = ior_squared == 1.0 ? 0.0 : 1.0;
    const LReal rs = s_numerator == 0.0 && s_denominator == 0.0 ? vanishing : s_numerator / s_denominator;
    const LReal rp = p_numerator == 0.0 && p_denominator == 0.0 ? vanishing : p_numerator / p_denominator;
    return (rs + rp) * 0.5;
  }
  return (s_numerator / s_denominator + p_numerator / p_denominator) * 0.5;
}

// ------------------------------------------------------ the common path ---

// s·x for s = Sign(facing), -1, 0 or +1, without a multiplication: x with
// its sign flipped when facing is negative, and +0 when facing is zero. Both
// give s·x exactly, but for the sign of a zero result.
static inline LReal TimesSignOf(LReal x, LReal facing) {
  const LReal flipped = FromBits(BitsOf(x) ^ (BitsOf(facing) & 0x8000000000000000ull));
  return facing != 0.0 ? flipped : 0.0;
}

// SampleReflectance for a normal n and a direction v whose squared lengths
// nn and dd lie in the range of normal numbers, and a finite index: neither
// is zero or non-finite, so neither normalisation needs its guard, and the
// second normalisation of the normal meets a length within a few units in the
// last place of 1. With V = -D, the cosine s·(V · M) for s = Sign(N · V) is
// Sign(N · D)·(D · M): negation is exact, so both dot products only change
// sign, and so does s; a zero cosine may change its sign, which Fresnel does
// not see (it takes c only through c·c, c ± g and c·ior²).
static ORVANE_ALWAYS_INLINE LReal SampleReflectanceFast(const LVector &n, LReal nn, const LVector &v,
                                                        LReal dd, LReal ior_squared) {
  ORVANE_EXPECTS(InNormalRange(nn) && InNormalRange(dd) && IsFinite(ior_squared));
  const LVector D = v * (1.0 / Sqrt(dd));
  const LVector N = n * (1.0 / Sqrt(nn));
  const LVector M = N * ReciprocalLength(Dot(N, N));
  const LReal c = TimesSignOf(Dot(D, M), Dot(N, D));
  return FresnelAtCosineFast(c, ior_squared);
}

// Whether a sample takes the common path: both squared lengths normal
// numbers and the index's square finite.
static inline bool IsCommonSample(LReal nn, LReal dd, LReal ior_squared) {
  return InNormalRange(nn) && InNormalRange(dd) && ior_squared <= kLargestDouble;
}

#endif
