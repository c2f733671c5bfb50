// What the shader asks of its compiler, in one place: branch hints, the byte
// copy that reinterprets a double's bits, the inlining its two encodings need,
// the VEX encoding itself, and the check of a function's preconditions. GCC
// and clang get their builtins and attributes; any other compiler, such as
// the application's own SDK may build with, gets the language's plain forms,
// which give the same bits.
#ifndef ORVANE_SOURCE_COMPILER_H
#define ORVANE_SOURCE_COMPILER_H

#if defined(__GNUC__) || defined(__clang__)
#define ORVANE_COPY_BYTES __builtin_memcpy
#define ORVANE_LIKELY(condition) __builtin_expect((condition), 1)
#else
#include <string.h>
#define ORVANE_COPY_BYTES memcpy
#define ORVANE_LIKELY(condition) (condition)
#endif

// ORVANE_HAS_VEX: whether this build carries a VEX-encoded copy of Output's
// steps beside the SSE2 one (instruction_set.h says when it runs).
// ORVANE_VEX_ENCODED marks the function compiled for VEX; the steps are
// inlined into each copy (ORVANE_ALWAYS_INLINE), the uncommon samples' into
// neither (ORVANE_NOINLINE).
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define ORVANE_HAS_VEX 1
#define ORVANE_VEX_ENCODED __attribute__((target("avx")))
#define ORVANE_ALWAYS_INLINE inline __attribute__((always_inline))
#define ORVANE_NOINLINE __attribute__((noinline))
#else
#define ORVANE_HAS_VEX 0
#define ORVANE_ALWAYS_INLINE inline
#define ORVANE_NOINLINE
#endif

// ORVANE_EXPECTS(condition): a function's precondition. Where preconditions
// are checked (ORVANE_CHECK_PRECONDITIONS: the hosted builds that the tests,
// the sanitizers and the fuzzers run, all with GCC or clang) a false one
// stops the process at once; in the modules it is not even evaluated, so
// their bits and their code stay as they are.
#if defined(ORVANE_CHECK_PRECONDITIONS)
#define ORVANE_EXPECTS(condition) ((condition) ? static_cast<void>(0) : __builtin_trap())
#else
#define ORVANE_EXPECTS(condition) static_cast<void>(0)
#endif

#endif
