#include "shader/exact_grey.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

// How far a few roundings in double precision move what the grey is made
// of: 2^-48, some thirty units in the last place of double precision.
constexpr Wide kRounding = 0x1p-48L;

// The lowest and highest of the values added.
struct Range {
  Wide low = std::numeric_limits<Wide>::infinity(), high = -std::numeric_limits<Wide>::infinity();
  void Add(Wide x) {
    low = std::min(low, x);
    high = std::max(high, x);
  }
  bool Empty() const { return low > high; }
  // The range of the squares of the values between low and high.
  Range Squared() const {
    Range squares;
    squares.Add(low * low);
    squares.Add(high * high);
    if (low <= 0 && high >= 0) squares.Add(0);
    return squares;
  }
};

// The unpolarised reflectance at a cosine c in [0, 1] for the squared index
// m, from the amplitude ratios of the s- and p-polarised waves: with b =
// m - sin^2 = (n cos t)^2, t the angle of refraction by Snell's law
// (n sin t = sin i), and g = n cos t, rs = (c - g)/(c + g) and rp =
// (m c - g)/(m c + g); past the critical angle (b <= 0) everything is
// reflected. b is formed as (m - 1) + c^2, so that for matched media (m = 1)
// g is c to the last bit and nothing is reflected.
//
// Within rounding, over every cosine from c - kRounding to c + kRounding
// and every b within kRounding of the larger of 1 and m: both ratios are
// monotonic in the cosine and in b there (the sign of their slope is that
// of m - 1 + the shift of b), so their ranges are those at the corners, and
// a range that holds 0 has a square that does (Brewster's angle, or matched
// media); then the reflectance moved by kRounding. Nothing where a ratio is
// 0/0 at every corner: m = 1 at a zero cosine, m = 0 head-on.
std::optional<Range> ReflectancesAt(Wide c, Wide m, bool within_rounding) {
  const std::vector<Wide> moves = within_rounding ? std::vector<Wide>{-1, 0, 1} : std::vector<Wide>{0};
  Range rs, rp;
  bool reflects_all = false;
  for (const Wide c_move : moves) {
    for (const Wide b_move : moves) {
      const Wide moved_c = std::clamp(c + c_move * kRounding, Wide{0}, Wide{1});
      const Wide b = (m - 1) + moved_c * moved_c + b_move * kRounding * std::max(Wide{1}, m);
      if (b == 0 && (moved_c == 0 || m == 0)) continue; // 0/0
      if (b <= 0) {
        reflects_all = true;
        continue;
      }
      const Wide g = std::sqrt(b);
      rs.Add((moved_c - g) / (moved_c + g));
      rp.Add((m * moved_c - g) / (m * moved_c + g));
    }
  }
  Range r;
  if (!rs.Empty()) {
    const Range s_squared = rs.Squared(), p_squared = rp.Squared();
    r.Add((s_squared.low + p_squared.low) / 2);
    r.Add((s_squared.high + p_squared.high) / 2);
  }
  if (reflects_all) r.Add(1);
  if (r.Empty()) return std::nullopt;
  if (within_rounding) r = Range{r.low - kRounding, r.high + kRounding};
  return r;
}

float Single(Wide x) { return static_cast<float>(std::clamp(x, Wide{0}, Wide{1})); }

std::optional<GreyBounds> GreyOf(const SampleLine &sample, bool within_rounding) {
  const auto grey = [&sample](Wide low, Wide high) {
    if (sample.invert != 0) return GreyBounds{Single(1 - high), Single(1 - low)};
    return GreyBounds{Single(low), Single(high)};
  };
  if (!sample.has_volume || !sample.has_ray || !IsFinite(sample.normal) || !IsFinite(sample.direction) ||
      std::isnan(sample.ior))
    return GreyBounds{0.0f, 0.0f};
  // The index squared in single precision, as the shader squares it, and
  // exactly (a float's square fits in 48 bits).
  const float single_square = sample.ior * sample.ior;
  if (std::isinf(single_square)) return grey(1, 1);
  const Wide exact_square = static_cast<Wide>(sample.ior) * static_cast<Wide>(sample.ior);
  const Wide c = CosineOfIncidence(sample.normal, sample.direction);
  Range r;
  for (const Wide m : {exact_square, static_cast<Wide>(single_square)}) {
    if (const std::optional<Range> at = ReflectancesAt(c, m, within_rounding)) {
      r.Add(at->low);
      r.Add(at->high);
    }
  }
  if (r.Empty()) return std::nullopt;
  return grey(r.low, r.high);
}

} // namespace

std::optional<GreyBounds> ExactGrey(const SampleLine &sample) { return GreyOf(sample, false); }

std::optional<GreyBounds> GreyWithinRounding(const SampleLine &sample) { return GreyOf(sample, true); }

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
