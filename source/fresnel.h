// The reflectance of a smooth dielectric boundary: the Fresnel equations for
// unpolarised light, the face-forwarding of the normal, and the steps of one
// shading sample. Pure functions in double precision, each operation rounded
// on its own in the order written (the module is built without contraction
// into fused multiply-add and without fast-math).
#ifndef ORVANE_SOURCE_FRESNEL_H
#define ORVANE_SOURCE_FRESNEL_H

#include "shader_math.h"

// -1.0 for x < 0, +1.0 for x > 0, and +0.0 otherwise: both zeros and NaN,
// for which both comparisons are false. Branch-free: the comparisons count
// as 1 or 0, and their difference -1, 0 or 1 converts exactly (0 to +0.0).
static inline LReal Sign(LReal x) {
  return static_cast<LReal>(static_cast<int>(x > 0.0) - static_cast<int>(x < 0.0));
}

// N turned to face against the ray direction D: N when it already does, -N
// when it points along D, and the zero vector when N is perpendicular to D or
// either is zero. The length of N is kept.
[[maybe_unused]] static inline LVector FaceForward(LVector N, LVector D) { return N * Sign(Dot(N, -D)); }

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
// V · N. Output takes its steps rearranged (SampleReflectance); this is the
// form the reflectance tables hold.
[[maybe_unused]] static inline LReal Fresnel(LVector V, LVector N, LReal ior_squared) {
  return FresnelAtCosine(Dot(V, N), ior_squared);
}

// The reflectance of one sample, before inversion: Fresnel(V, U) with D the
// normalised ray direction, V = -D, and U the normalised shading normal,
// turned toward the viewer with FaceForward and normalised again, for a
// finite square of the index (FresnelAtCosine checks it).
//
// The steps are rearranged so that no root waits on another, with the same
// bits. FaceForward turns N by s = Sign(N · -D), which is -1, 0 or +1:
// - for s = ±1, normalising s·N gives exactly s·(normalised N), as both
//   have the same length, and V · (s·M) is exactly s·(V · M), as rounding is
//   symmetric. So M, the normal normalised twice, is formed beside D.
// - for s = 0, U is the zero vector and V · U is ±0; s·(V · M) is ±0 too,
//   and Fresnel gives the same for +0 and -0, as c enters only through c·c,
//   c ± g and c·ior².
static inline LReal SampleReflectance(const LVector &normal, const LVector &direction, LReal ior_squared) {
  const LVector D = Normalize(direction);
  const LVector N = Normalize(normal);
  const LVector M = Normalize(N);
  const LVector V = -D;
  const LReal s = Sign(Dot(N, -D));
  const LReal c = s * Dot(V, M);
  return FresnelAtCosine(c, ior_squared);
}

#endif
