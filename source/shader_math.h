// The shader's own numeric helpers, beside what the api layer gives: the
// square root and absolute value as the instructions take them, tests of
// finiteness and NaN, a double's bits, the dot product and normalisation
// under the names the maths uses, the largest double and a grey colour.
#ifndef ORVANE_SOURCE_SHADER_MATH_H
#define ORVANE_SOURCE_SHADER_MATH_H

#include <stdint.h>

#include "compiler.h"
#include "ge_math.h"

#if defined(__GNUC__) || defined(__clang__)
// The square root instruction. The builtin never becomes a library call: the
// module is built with -fno-math-errno, so no errno path exists either.
static inline LReal Sqrt(LReal x) { return __builtin_sqrt(x); }
static inline LReal Abs(LReal x) { return __builtin_fabs(x); }
static inline bool IsFinite(LReal x) { return __builtin_isfinite(x); }
#else
// Other compilers: the language's own, which they take as instructions too.
#include <math.h>
static inline LReal Sqrt(LReal x) { return sqrt(x); }
static inline LReal Abs(LReal x) { return fabs(x); }
static inline bool IsFinite(LReal x) { return isfinite(x); }
#endif

// A NaN is the one value unequal to itself.
static inline bool IsNaN(LReal x) { return x != x; }

static inline bool IsFinite(const LVector &a) { return IsFinite(a.x) && IsFinite(a.y) && IsFinite(a.z); }

// ------------------------------------------------------------- bits ---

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

// The largest finite double, 2^1024 - 2^971.
constexpr LReal kLargestDouble = 0x1.fffffffffffffp+1023;

// Whether x lies in [2^-1022, the largest double]: one comparison of its
// bits. Zero, subnormal, infinite and NaN squared lengths all fall outside.
static inline bool InNormalRange(LReal x) {
  return BitsOf(x) - kBitsOfSmallestNormal <= kBitsOfLargest - kBitsOfSmallestNormal;
}

// ---------------------------------------------------------- vectors ---

// a · b and a / |a|, as the api layer forms them (its * and !, which keep the
// SDK's spelling): the x and y products added first, and a zero vector
// normalised to the zero vector.
static inline LReal Dot(const LVector &a, const LVector &b) { return a * b; }
static inline LVector Normalize(const LVector &a) { return !a; }

// A grey colour: three equal components.
static inline Vector Grey(Real value) { return Vector{value, value, value}; }

#endif
