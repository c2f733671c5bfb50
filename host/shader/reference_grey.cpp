#include "shader/reference_grey.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/bits.h"

namespace orvane {

namespace reference {

namespace {

// The arithmetic below is this file's own, with internal linkage: an inline
// function of a header could be given, at link time, another file's copy
// compiled with other flags (x87 on 32-bit x86, or contracted).

constexpr double kLargestDouble = 0x1.fffffffffffffp+1023;
constexpr double kSmallestNormal = 0x1p-1022;

double FromBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// 2^k for k from -1022 to 1023, from its bits.
double PowerOfTwo(int k) { return FromBits(static_cast<uint64_t>(k + 1023) << 52); }

// The exponent e with |x| = f·2^e and 0.5 <= f < 1, for finite nonzero x; a
// subnormal is first scaled by 2^54, which is exact.
int ExponentOf(double x) {
  const uint64_t biased = (Bits(x) >> 52) & 0x7FF;
  if (biased != 0) return static_cast<int>(biased) - 1022;
  return static_cast<int>((Bits(x * 0x1p54) >> 52) & 0x7FF) - 1022 - 54;
}

#if defined(__GNUC__) || defined(__clang__)
// The square root instruction, with no errno path, at every optimisation.
double Sqrt(double x) { return __builtin_sqrt(x); }
#else
double Sqrt(double x) { return std::sqrt(x); }
#endif

bool IsFinite(const OrvLVector &a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

double Dot(const OrvLVector &a, const OrvLVector &b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

OrvLVector Negated(const OrvLVector &a) { return OrvLVector{-a.x, -a.y, -a.z}; }

OrvLVector Scale(const OrvLVector &a, double s) { return OrvLVector{a.x * s, a.y * s, a.z * s}; }

// |x - (g + ik)|^2 / |x + (g + ik)|^2 from k^2, or the vanishing boundary's
// value where both are 0.
double Ratio(double x, double g, double k_squared, double vanishing) {
  const double numerator = (x - g) * (x - g) + k_squared;
  const double denominator = (x + g) * (x + g) + k_squared;
  if (numerator == 0.0 && denominator == 0.0) return vanishing;
  return numerator / denominator;
}

double ClampedToUnit(double x) {
  const double at_least_zero = x > 0.0 ? x : 0.0;
  return at_least_zero < 1.0 ? at_least_zero : 1.0;
}

} // namespace

double Sign(double x) {
  if (x < 0.0) return -1.0;
  if (x > 0.0) return 1.0;
  return 0.0;
}

OrvLVector Normalised(const OrvLVector &a) {
  const double length = Sqrt(Dot(a, a));
  if (length == 0.0) return OrvLVector{0.0, 0.0, 0.0};
  return Scale(a, 1.0 / length);
}

OrvLVector FaceForward(const OrvLVector &N, const OrvLVector &D) {
  return Scale(N, Sign(Dot(N, Negated(D))));
}

double Fresnel(const OrvLVector &V, const OrvLVector &N, double ior_squared) {
  const double c = Dot(V, N);
  // b = n^2 - sin^2 theta: negative under total internal reflection.
  const double b = ior_squared - (1.0 - c * c);
  // The squared real and imaginary parts of the complex root of b, exact;
  // one of them is 0, and a part that is 0 is not rooted.
  const double a = std::fabs(b);
  const double g_squared = (a + b) * 0.5;
  const double k_squared = (a - b) * 0.5;
  const double g = g_squared == 0.0 ? 0.0 : Sqrt(g_squared);
  const double p = c * ior_squared;
  const double vanishing = ior_squared == 1.0 ? 0.0 : 1.0;
  const double rs = Ratio(c, g, k_squared, vanishing);
  const double rp = Ratio(p, g, k_squared, vanishing);
  return (rs + rp) * 0.5;
}

OrvLVector Rescaled(const OrvLVector &a) {
  const double squared = Dot(a, a);
  if ((squared >= kSmallestNormal && squared <= kLargestDouble) || !IsFinite(a)) return a;
  const double largest = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
  if (largest == 0.0) return a;
  const int s = -ExponentOf(largest);
  const int half = s >= 0 ? s / 2 : -((1 - s) / 2); // floor(s / 2)
  return Scale(Scale(a, PowerOfTwo(half)), PowerOfTwo(s - half));
}

} // namespace reference

float ReferenceGrey(const SampleLine &sample) {
  using namespace reference;
  if (!sample.has_volume || !sample.has_ray) return 0.0f;
  // The index is squared in single precision, then widened.
  const float square = sample.ior * sample.ior;
  const double ior_squared = static_cast<double>(square);
  if (!IsFinite(sample.normal) || !IsFinite(sample.direction) || std::isnan(ior_squared)) return 0.0f;
  double reflectance = 1.0;
  if (std::isfinite(ior_squared)) {
    const OrvLVector D = Normalised(Rescaled(sample.direction));
    const OrvLVector U = Normalised(FaceForward(Normalised(Rescaled(sample.normal)), D));
    reflectance = Fresnel(Negated(D), U, ior_squared);
  }
  const double grey = sample.invert != 0 ? 1.0 - reflectance : reflectance;
  return static_cast<float>(ClampedToUnit(grey));
}

} // namespace orvane
