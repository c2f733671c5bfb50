// The reflectance of one shading sample, before inversion, two ways side by
// side: the reference steps (normalise the direction and the normal, turn the
// normal toward the viewer with FaceForward, normalise it again, Fresnel),
// and the common path, the same bits by shorter steps for the samples nearly
// every render consists of. The uncommon samples (a zero, non-finite or
// extreme vector, or an index whose square is not finite) take the reference
// steps behind their guards, at the end of this file.
//
// Pure functions in double precision, each operation rounded on its own in
// the order written (the module is built without contraction into fused
// multiply-add and without fast-math).
#ifndef ORVANE_SOURCE_REFLECTANCE_H
#define ORVANE_SOURCE_REFLECTANCE_H

#include "compiler.h"
#include "shader_math.h"

// ================================================== the reference steps ===

// -1.0 for x < 0, +1.0 for x > 0, and +0.0 otherwise: both zeros and NaN,
// for which both comparisons are false. Branch-free: the comparisons count
// as 1 or 0, and their difference -1, 0 or 1 converts exactly (0 to +0.0).
static inline LReal Sign(LReal x) {
  return static_cast<LReal>(static_cast<int>(x > 0.0) - static_cast<int>(x < 0.0));
}

// N turned to face against the ray direction D: N when it already does, -N
// when it points along D, and the zero vector when N is perpendicular to D or
// either is zero. The length of N is kept.
static inline LVector FaceForward(LVector N, LVector D) { return Scale(N, Sign(Dot(N, Negate(D)))); }

// |x - (g + ik)|^2 / |x + (g + ik)|^2, given k^2. The ratio is 0/0 only where
// the boundary vanishes (g = k = 0 with x = 0): there it takes the value
// `vanishing` that the limit gives.
static inline LReal ReflectanceRatio(LReal x, LReal g, LReal k_squared, LReal vanishing) {
  const LReal minus = x - g;
  const LReal plus = x + g;
  const LReal numerator = minus * minus + k_squared;
  const LReal denominator = plus * plus + k_squared;
  if (numerator == 0.0 && denominator == 0.0) return vanishing;
  return numerator / denominator;
}

// The unpolarised Fresnel reflectance at the cosine of incidence c, used as
// it is, for the squared relative index of refraction. The root of
// n^2 - sin^2 is taken as a complex root g + ik, so total internal reflection
// needs no branch of its own: there g = 0 and both ratios are exactly 1.
static inline LReal FresnelAtCosine(LReal c, LReal ior_squared) {
  ORVANE_EXPECTS(IsFinite(ior_squared));
  // b = n^2 - sin^2: negative under total internal reflection.
  const LReal b = ior_squared - (1.0 - c * c);
  // Squared real and imaginary parts of the root of b; both are exact, and
  // one of them is always zero.
  const LReal a = Abs(b);
  const LReal g_squared = (a + b) * 0.5;
  const LReal k_squared = (a - b) * 0.5;
  // Real part of the root. Under total internal reflection g^2 is +0 and so
  // is its root; k enters only squared, so its root is never taken.
  const LReal g = Sqrt(g_squared);
  // Where a ratio is 0/0 the media are matched (n = 1, nothing reflects) or
  // n is 0 at normal incidence (everything does).
  const LReal vanishing = ior_squared == 1.0 ? 0.0 : 1.0;
  // The s- and p-polarised reflectances, and their mean.
  const LReal rs = ReflectanceRatio(c, g, k_squared, vanishing);
  const LReal p = c * ior_squared;
  const LReal rp = ReflectanceRatio(p, g, k_squared, vanishing);
  return (rs + rp) * 0.5;
}

// The same for the view vector V and the normal N on V's side: the cosine is
// V · N.
static inline LReal Fresnel(LVector V, LVector N, LReal ior_squared) {
  return FresnelAtCosine(Dot(V, N), ior_squared);
}

// A sample's reflectance by the reference steps, in their order: D the
// normalised ray direction, U the normalised normal turned toward the viewer
// and normalised again, and Fresnel for the view vector V = -D, for a finite
// square of the index (FresnelAtCosine checks it).
static inline LReal ReferenceReflectance(const LVector &normal, const LVector &direction, LReal ior_squared) {
  const LVector D = Normalize(direction);
  const LVector U = Normalize(FaceForward(Normalize(normal), D));
  return Fresnel(Negate(D), U, ior_squared);
}

// ============================= why the common path gives the same bits ===
//
// The common path takes a sample whose squared lengths nn = n · n and
// dd = v · v are normal numbers and whose index has a finite square. Then:
//
// - Neither normalisation meets a zero length, so neither needs its guard:
//   each is the reciprocal of the root, and the products.
// - Turning before the second normalisation, or after it, gives the same
//   bits. FaceForward turns the once-normalised N by s = Sign(N · -D), which
//   is -1, 0 or +1. For s = ±1, s·N has the length of N, so normalising it
//   gives exactly s·M, M the normal normalised twice; V · (s·M) is exactly
//   s·(V · M), as rounding is symmetric. For s = 0, U is the zero vector and
//   V · U is ±0; s·(V · M) is ±0 too. So M is formed beside D, and no root
//   waits on another.
// - With V = -D the cosine s·(V · M) is Sign(N · D)·(D · M): negation is
//   exact, so both dot products only change sign, and so does s.
// - The second normalisation meets a squared length within a few units in
//   the last place of 1, whose reciprocal roots a table holds.
// - Fresnel sees c only through c·c, c ± g and c·ior², so the sign of a zero
//   cosine does not reach it. Under b < 0 (total internal reflection) g is 0
//   and each ratio has identical numerator and denominator, both at least
//   k^2 > 0: exactly 1, and so without k^2. Under b >= 0, g^2 = b and k^2 = 0
//   exactly, so the k^2 terms add exact zeros and the root is that of b.
//
// A test holds the two to the same bits over edge cases and random samples.

// ====================================================== the common path ===

// 1 / Sqrt(q) as the two instructions round it, for the 32 squared lengths
// q whose bits lie from 16 below to 15 above those of 1.0: a vector
// normalised once has its squared length there. A test holds every entry to
// the instructions.
constexpr int kNearOneBelow = 16;
// clang-format off
constexpr LReal kReciprocalRootsNearOne[32] = {
    0x1.0000000000004p+0, 0x1.0000000000004p+0, 0x1.0000000000004p+0, 0x1.0000000000004p+0,  // -16 to -13
    0x1.0000000000003p+0, 0x1.0000000000003p+0, 0x1.0000000000003p+0, 0x1.0000000000003p+0,  // -12 to -9
    0x1.0000000000002p+0, 0x1.0000000000002p+0, 0x1.0000000000002p+0, 0x1.0000000000002p+0,  // -8 to -5
    0x1.0000000000001p+0, 0x1.0000000000001p+0, 0x1.0000000000001p+0, 0x1.0000000000001p+0,  // -4 to -1
    0x1p+0, 0x1p+0, 0x1.ffffffffffffep-1, 0x1.ffffffffffffep-1,  // 0 to 3
    0x1.ffffffffffffcp-1, 0x1.ffffffffffffcp-1, 0x1.ffffffffffffap-1, 0x1.ffffffffffffap-1,  // 4 to 7
    0x1.ffffffffffff8p-1, 0x1.ffffffffffff8p-1, 0x1.ffffffffffff6p-1, 0x1.ffffffffffff6p-1,  // 8 to 11
    0x1.ffffffffffff4p-1, 0x1.ffffffffffff4p-1, 0x1.ffffffffffff2p-1, 0x1.ffffffffffff2p-1,  // 12 to 15
};
// clang-format on

// The reciprocal of the length of a vector whose squared length is q > 0,
// as normalisation forms it: from the table when q is near 1, else by the
// root and the division.
static inline LReal ReciprocalLength(LReal q) {
  const uint64_t index = BitsOf(q) - (kBitsOfOne - kNearOneBelow);
  if (ORVANE_LIKELY(index < 32)) return kReciprocalRootsNearOne[index];
  return 1.0 / Sqrt(q);
}

// FresnelAtCosine without the k^2 terms and the root of k^2: under b < 0,
// g = 0 makes each ratio x^2/x^2, exactly 1, and where x is 0, the vanishing
// rule's 1 (the index is below 1 there).
static ORVANE_ALWAYS_INLINE LReal CommonFresnelAtCosine(LReal c, LReal ior_squared) {
  ORVANE_EXPECTS(IsFinite(ior_squared));
  const LReal b = ior_squared - (1.0 - c * c);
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

// s·x for s = Sign(facing), -1, 0 or +1, without a multiplication: x with
// its sign flipped when facing is negative, and +0 when facing is zero. Both
// give s·x exactly, but for the sign of a zero result.
static inline LReal TimesSignOf(LReal x, LReal facing) {
  const LReal flipped = FromBits(BitsOf(x) ^ (BitsOf(facing) & 0x8000000000000000ull));
  return facing != 0.0 ? flipped : 0.0;
}

// Whether a sample takes the common path: both squared lengths normal
// numbers and the index's square finite.
static inline bool IsCommonSample(LReal nn, LReal dd, LReal ior_squared) {
  return InNormalRange(nn) && InNormalRange(dd) && ior_squared <= kLargestDouble;
}

// ReferenceReflectance of a common sample (n with nn = n · n, v with
// dd = v · v), by the shorter steps argued above, for a finite square of the
// index (CommonFresnelAtCosine checks it).
static ORVANE_ALWAYS_INLINE LReal CommonReflectance(const LVector &n, LReal nn, const LVector &v, LReal dd,
                                                    LReal ior_squared) {
  ORVANE_EXPECTS(InNormalRange(nn) && InNormalRange(dd));
  const LVector D = Scale(v, 1.0 / Sqrt(dd));
  const LVector N = Scale(n, 1.0 / Sqrt(nn));
  const LVector M = Scale(N, ReciprocalLength(Dot(N, N)));
  const LReal c = TimesSignOf(Dot(D, M), Dot(N, D));
  return CommonFresnelAtCosine(c, ior_squared);
}

// ================================================== the uncommon samples ===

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
  return Scale(Scale(a, PowerOfTwo(half)), PowerOfTwo(s - half));
}

// The reflectance of a sample that has one and is not common: a perfect
// mirror for an index so large that its square overflowed, else the
// reference steps on its vectors brought to lengths normalisation can take.
static inline LReal UncommonReflectance(const LVector &normal, const LVector &direction, LReal ior_squared) {
  if (!IsFinite(ior_squared)) return 1.0;
  return ReferenceReflectance(Rescaled(normal), Rescaled(direction), ior_squared);
}

#endif
