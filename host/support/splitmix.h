// splitmix64: a small seeded generator that gives the same numbers on every
// platform and library, for samples that must be the same everywhere.
#ifndef ORVANE_HOST_SUPPORT_SPLITMIX_H
#define ORVANE_HOST_SUPPORT_SPLITMIX_H

#include <cstdint>

namespace orvane {

// The splitmix64 finaliser: a well-mixed 64-bit function of z.
inline uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

struct SplitMix64 {
  uint64_t state;
  uint64_t Next() { return Mix(state += 0x9E3779B97F4A7C15ull); }
  // Uniform in [-1, 1) and in [0, 1), from 53 random bits.
  double Signed() { return static_cast<double>(Next() >> 11) * 0x1p-52 - 1.0; }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
  uint64_t Below(uint64_t n) { return Next() % n; }
  // The same, as an int: for exponents and counts below n.
  int IntBelow(uint64_t n) { return static_cast<int>(Below(n)); }
};

} // namespace orvane

#endif
