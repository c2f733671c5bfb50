// Numbers and vectors of the api layer: the host's scalar types, LVector with
// the SDK's operations on it, and Vector, a shader's colour. Each operation
// rounds in the order written: every product, sum, quotient and root on its
// own, nothing contracted into a fused multiply-add (the module is built with
// -ffp-contract=off and without fast-math). The Fresnel shader takes the
// types alone and forms its own arithmetic (source/shader_math.h), so that
// its bits do not rest on these operators.
#ifndef ORVANE_API_GE_MATH_H
#define ORVANE_API_GE_MATH_H

#include <stdint.h>

using LONG = int32_t;   // the host's 32-bit integer
using Bool = int32_t;   // the host's 32-bit boolean: 0 is false
using Real = float;     // the host's "real" parameters: single precision
using LReal = double;   // all of the render arithmetic
using VLONG = intptr_t; // pointer-sized integer

constexpr Bool TRUE = 1;
constexpr Bool FALSE = 0;

// Three doubles x, y, z, in that order.
struct LVector {
  LReal x, y, z;
};

// Three single-precision components: a shader's colour.
struct Vector {
  Real x, y, z;
};

// Dot product: the x and y products are added first, then the z product.
inline LReal operator*(const LVector &a, const LVector &b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

// Negation: an exact sign change of every component, zeros included.
inline LVector operator-(const LVector &a) { return LVector{-a.x, -a.y, -a.z}; }

// Scaling by s.
inline LVector operator*(const LVector &a, LReal s) { return LVector{a.x * s, a.y * s, a.z * s}; }

// Length: the root of (x·x + y·y) + z·z, taken with the instruction (the
// module is built with -fno-math-errno, so no errno path exists either).
inline LReal Len(const LVector &a) { return __builtin_sqrt(a * a); }

// Normalisation: a zero-length vector becomes the zero vector; any other has
// each component multiplied by the reciprocal of its length, formed once.
inline LVector operator!(const LVector &a) {
  const LReal length = Len(a);
  if (length == 0.0) return LVector{0.0, 0.0, 0.0};
  const LReal reciprocal = 1.0 / length;
  return a * reciprocal;
}

#endif
