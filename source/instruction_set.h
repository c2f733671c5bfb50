// Which encoding of the instructions the shader's sample path runs in: SSE2,
// which every processor the modules run on has, or VEX (AVX), where the
// processor has it and the system keeps the registers it widens. VEX's
// scalar arithmetic is SSE2's, operation for operation and rounding for
// rounding; its three-operand forms only spare the copies SSE2 needs to keep
// an operand, so a sample's grey has the same bits in either. The module
// never uses fused multiply-add, which AVX does not bring.
#ifndef ORVANE_SOURCE_INSTRUCTION_SET_H
#define ORVANE_SOURCE_INSTRUCTION_SET_H

#include "compiler.h"

#if ORVANE_HAS_VEX
#include <cpuid.h>

// Whether this processor and its system run VEX: CPUID leaf 1 gives AVX
// (ECX bit 28) and that the system manages the extended state (OSXSAVE, ECX
// bit 27), and XCR0 that it saves the SSE and AVX registers (bits 1 and 2).
static inline bool RunsVex() {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const unsigned int osxsave = 1u << 27, avx = 1u << 28;
  if ((ecx & (osxsave | avx)) != (osxsave | avx)) return false;
  unsigned int xcr0_low = 0, xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0u));
  return (xcr0_low & 6u) == 6u;
}
#else
static inline bool RunsVex() { return false; }
#endif

#endif
