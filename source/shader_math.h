// The shader's own numeric helpers, beside what the api layer gives: the
// language's square root and absolute value as the instructions take them,
// finiteness tests, and a grey colour.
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

static inline bool IsFinite(const LVector &a) { return IsFinite(a.x) && IsFinite(a.y) && IsFinite(a.z); }

// A grey colour: three equal components.
static inline Vector Grey(Real value) { return Vector{value, value, value}; }

#endif
