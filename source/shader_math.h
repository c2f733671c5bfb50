// The shader's own numeric helpers, beside what the api layer gives: the
// dot product and normalisation under the names the maths uses, the square
// root and absolute value as the instructions take them, tests of
// finiteness and NaN, the largest double, a grey colour, and the check of a
// function's preconditions.
#ifndef ORVANE_SOURCE_SHADER_MATH_H
#define ORVANE_SOURCE_SHADER_MATH_H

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

// a · b and a / |a|, as the api layer forms them (its * and !, which keep the
// SDK's spelling): the x and y products added first, and a zero vector
// normalised to the zero vector.
static inline LReal Dot(const LVector &a, const LVector &b) { return a * b; }
static inline LVector Normalize(const LVector &a) { return !a; }

// The largest finite double, 2^1024 - 2^971.
constexpr LReal kLargestDouble = 0x1.fffffffffffffp+1023;

// A grey colour: three equal components.
static inline Vector Grey(Real value) { return Vector{value, value, value}; }

// ORVANE_EXPECTS(condition): a function's precondition. Where preconditions
// are checked (ORVANE_CHECK_PRECONDITIONS: the hosted builds that the tests,
// the sanitizers and the fuzzers run) a false one stops the process at once;
// in the modules it is not even evaluated, so their bits and their code stay
// as they are.
#if defined(ORVANE_CHECK_PRECONDITIONS)
#define ORVANE_EXPECTS(condition) ((condition) ? static_cast<void>(0) : __builtin_trap())
#else
#define ORVANE_EXPECTS(condition) static_cast<void>(0)
#endif

#endif
