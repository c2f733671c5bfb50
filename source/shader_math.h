// The shader's own numeric helpers: the square root and absolute value as
// the instructions take them, tests of finiteness and NaN, a double's bits,
// the largest double, the vector operations and a grey colour. Of the api
// layer it takes the types alone, so that a build against another api layer
// rounds as this one does.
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

// The shader's own, whatever the api layer's operators on LVector do: each
// rounds in the order written. Inline functions of the whole module, not
// static ones of each file: the compiler inlines those in another order, and
// the sample path would take other instructions (with the same bits).

// a · b: the x and y products added first, then the z product.
inline LReal Dot(const LVector &a, const LVector &b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

// -a: an exact sign change of every component, zeros included.
inline LVector Negate(const LVector &a) { return LVector{-a.x, -a.y, -a.z}; }

// a·s: every component times s.
inline LVector Scale(const LVector &a, LReal s) { return LVector{a.x * s, a.y * s, a.z * s}; }

// |a|: the root of a · a.
inline LReal Length(const LVector &a) { return Sqrt(Dot(a, a)); }

// a / |a|: every component times the reciprocal of the length, formed once,
// not divided by it; a vector of length 0 becomes the zero vector.
inline LVector Normalize(const LVector &a) {
  const LReal length = Length(a);
  if (length == 0.0) return LVector{0.0, 0.0, 0.0};
  return Scale(a, 1.0 / length);
}

// A grey colour: three equal components.
static inline Vector Grey(Real value) { return Vector{value, value, value}; }

#endif
