#include "shader/exact_grey.h"

#include <algorithm>
#include <cmath>

#include "support/bits.h"
#include "support/numbers.h"

namespace orvane {

namespace {

using Wide = long double;

struct WideVector {
  Wide x, y, z;
};

bool IsFinite(const OrvLVector &a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// a times the power of two that brings its largest component to [0.5, 1):
// exact, so that no square below overflows or underflows whatever the width
// of long double. The zero vector stays zero.
WideVector Rescaled(const OrvLVector &a) {
  const double largest = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
  if (largest == 0.0) return WideVector{0, 0, 0};
  int exponent = 0;
  std::frexp(largest, &exponent);
  return WideVector{std::ldexp(static_cast<Wide>(a.x), -exponent),
                    std::ldexp(static_cast<Wide>(a.y), -exponent),
                    std::ldexp(static_cast<Wide>(a.z), -exponent)};
}

Wide Dot(const WideVector &a, const WideVector &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The cosine of the angle between the normal turned toward the viewer and
// the reversed ray, |N · D| / (|N| |D|); 0 where either vector is zero.
Wide CosineOfIncidence(const OrvLVector &normal, const OrvLVector &direction) {
  const WideVector n = Rescaled(normal), d = Rescaled(direction);
  const Wide nn = Dot(n, n), dd = Dot(d, d);
  if (nn == 0 || dd == 0) return 0;
  return std::min(Wide{1}, std::fabs(Dot(n, d)) / std::sqrt(nn * dd));
}

// The unpolarised reflectance at the cosine c > 0 for the relative index n
// >= 0, from the amplitude ratios: cos t the cosine of refraction from
// Snell's law (n sin t = sin i), rs = (c - n cos t)/(c + n cos t) and
// rp = (n c - cos t)/(n c + cos t). Past the critical angle (cos^2 t <= 0)
// everything is reflected. Nothing at n = 0 head-on, which is 0/0.
std::optional<Wide> Reflectance(Wide c, Wide n) {
  if (n == 0) {
    if (c == 1) return std::nullopt;
    return Wide{1}; // every ray lies past the critical angle, which is 0
  }
  const Wide sine_squared = (1 - c) * (1 + c);
  const Wide refracted_squared = 1 - sine_squared / (n * n);
  if (refracted_squared <= 0) return Wide{1};
  const Wide refracted = std::sqrt(refracted_squared);
  const Wide rs = (c - n * refracted) / (c + n * refracted);
  const Wide rp = (n * c - refracted) / (n * c + refracted);
  return (rs * rs + rp * rp) / 2;
}

float Single(Wide x) { return static_cast<float>(std::clamp(x, Wide{0}, Wide{1})); }

} // namespace

std::optional<GreyBounds> ExactGrey(const SampleLine &sample) {
  const auto grey = [&sample](Wide low, Wide high) {
    if (sample.invert != 0) return GreyBounds{Single(1 - high), Single(1 - low)};
    return GreyBounds{Single(low), Single(high)};
  };
  if (!sample.has_volume || !IsFinite(sample.normal) || !IsFinite(sample.direction) || std::isnan(sample.ior))
    return GreyBounds{0.0f, 0.0f};
  // The index squared exactly (a float's square fits in 48 bits) and in
  // single precision, as the shader squares it.
  const Wide index = std::fabs(static_cast<Wide>(sample.ior));
  const float single_square = sample.ior * sample.ior;
  if (std::isinf(single_square)) return grey(1, 1);
  const Wide single_index = std::sqrt(static_cast<Wide>(single_square));
  const Wide c = CosineOfIncidence(sample.normal, sample.direction);
  if (c == 0) {
    if (index == 1 || single_square == 1.0f) return std::nullopt;
    return grey(1, 1);
  }
  const std::optional<Wide> exact = Reflectance(c, index), single = Reflectance(c, single_index);
  if (!exact || !single) return std::nullopt;
  return grey(std::min(*exact, *single), std::max(*exact, *single));
}

std::optional<uint64_t> UnitsOutside(float seen, const GreyBounds &bounds) {
  if (std::isnan(seen)) return std::nullopt;
  if (seen >= bounds.low && seen <= bounds.high) return 0;
  return UnitsApart(seen, seen < bounds.low ? bounds.low : bounds.high);
}

std::string BoundsText(const GreyBounds &bounds) {
  if (Bits(bounds.low) == Bits(bounds.high)) return FormatFloat(bounds.low);
  return FormatFloat(bounds.low) + " to " + FormatFloat(bounds.high);
}

} // namespace orvane
