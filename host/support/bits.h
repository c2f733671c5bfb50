// The bit patterns of floating-point numbers, for comparisons that must be
// exact: two results are the same only when every bit is.
#ifndef ORVANE_HOST_SUPPORT_BITS_H
#define ORVANE_HOST_SUPPORT_BITS_H

#include <cstdint>
#include <cstring>
#include <optional>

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

// Whether the colour is a grey: its three components have the same bits.
inline bool IsGrey(const OrvVector &c) { return Bits(c.x) == Bits(c.y) && Bits(c.x) == Bits(c.z); }

// Whether the colour is the grey grey: each of its components has its bits.
inline bool IsGrey(const OrvVector &c, float grey) { return IsGrey(c) && Bits(c.x) == Bits(grey); }

// How many units in the last place of single precision a and b lie apart:
// the floats between them along the number line, +0 and -0 as one. Nothing
// when either is NaN.
inline std::optional<uint64_t> UnitsApart(float a, float b) {
  if (a != a || b != b) return std::nullopt;
  const auto ordered = [](float x) {
    const uint32_t bits = Bits(x);
    const int64_t magnitude = bits & 0x7FFFFFFFu;
    return (bits >> 31) != 0 ? -magnitude : magnitude;
  };
  const int64_t from = ordered(a), to = ordered(b);
  return static_cast<uint64_t>(from > to ? from - to : to - from);
}

} // namespace orvane

#endif
