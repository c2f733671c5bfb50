// The bit patterns of floating-point numbers, for comparisons that must be
// exact: two results are the same only when every bit is.
#ifndef ORVANE_HOST_SUPPORT_BITS_H
#define ORVANE_HOST_SUPPORT_BITS_H

#include <cstdint>
#include <cstring>

#include "orvane_abi.h"

namespace orvane {

inline uint32_t Bits(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline uint64_t Bits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Whether two colours have the same bits in every component.
inline bool SameBits(const OrvVector &a, const OrvVector &b) {
  return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

} // namespace orvane

#endif
