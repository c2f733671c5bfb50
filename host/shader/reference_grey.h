// The host's own reference for the grey the Fresnel shader gives a sample,
// bit for bit: the shader's steps written out here, apart from the plug-in's
// code, so that a fault of that code is not shared by its judge. Compiled as
// the module is (no contraction into fused multiply-add, no fast-math, SSE2
// on 32-bit x86), so every host computes the same bits.
//
// The steps, each operation rounded to double on its own in the order
// written: no volume data, or volume data without a ray, gives black; a
// vector with a non-finite component, or an index whose square is not a
// number, gives black too; an index so large that its square overflows
// reflects everything. Otherwise each vector whose squared length is not a
// normal number is first rescaled by a power of two (exactly, as the module
// does); then the ray direction is normalised
// (D), the normal is normalised, turned to face the viewer with FaceForward
// and normalised again (U), and Fresnel gives the reflectance for V = -D,
// U and the index squared in single precision. Inverted, the grey is one
// minus the reflectance; it is clamped into [0, 1] and converted to single
// precision once.
#ifndef ORVANE_HOST_SHADER_REFERENCE_GREY_H
#define ORVANE_HOST_SHADER_REFERENCE_GREY_H

#include "orvane_abi.h"
#include "samples/sample_lines.h"

namespace orvane {

// The grey for a sample line, with its index and invert switch as a node
// holds them.
float ReferenceGrey(const SampleLine &sample);

namespace reference {

// -1 for x < 0, +1 for x > 0, +0 otherwise (both zeros and NaN).
double Sign(double x);
// a multiplied by the reciprocal of its length, formed once; the zero
// vector when the length is 0.
OrvLVector Normalised(const OrvLVector &a);
// N turned against the ray direction D: N scaled by Sign(N · -D), so N, -N or
// the zero vector.
OrvLVector FaceForward(const OrvLVector &N, const OrvLVector &D);
// The unpolarised reflectance for the view vector V and the normal N, with
// the cosine V · N used as it is. Where a ratio is 0/0 the boundary vanishes:
// matched media (ior_squared 1) reflect nothing there, any other index all.
double Fresnel(const OrvLVector &V, const OrvLVector &N, double ior_squared);
// a brought to a length normalisation can take: a finite vector, not zero,
// whose squared length is infinite or below the normal numbers, multiplied by
// 2^s, s the negated exponent of its largest component, in two exact steps;
// any other vector as it is.
OrvLVector Rescaled(const OrvLVector &a);

} // namespace reference

} // namespace orvane

#endif
