/*
 * Compares colours one component at a time, first by their bits and then by their distance in
 * units in the last place, and words the result for compare. A colour matches only if all three
 * components do; the distance text covers just the farthest one.
 */
#include "cli/colour_tolerance.h"

#include <cmath>
#include <optional>

#include "support/bits.h"
#include "support/colour_text.h"

namespace orvane {

bool ComponentsMatch(float a, float b, uint32_t units) {
  if (Bits(a) == Bits(b)) return true;
  if (units == 0) return false;
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // Bits that differ make two infinities, or an infinity and a finite
  // number, another value.
  if (std::isinf(a) || std::isinf(b)) return false;
  const std::optional<uint64_t> apart = UnitsApart(a, b);
  // An empty distance counts as no match, however large the tolerance.
  return apart && *apart <= units;
}

bool ColoursMatch(const OrvVector &a, const OrvVector &b, uint32_t units) {
  return ComponentsMatch(a.x, b.x, units) && ComponentsMatch(a.y, b.y, units) &&
         ComponentsMatch(a.z, b.z, units);
}

std::string ToleranceWords(uint32_t units) {
  return units == 0 ? "bit-identical" : "within " + UnitsInTheLastPlace(units);
}

std::string ColoursApart(const OrvVector &a, const OrvVector &b) {
  const float as[] = {a.x, a.y, a.z}, bs[] = {b.x, b.y, b.z};
  int farthest = -1;
  uint64_t most = 0;
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(as[i]) || !std::isfinite(bs[i])) return "";
    if (Bits(as[i]) == Bits(bs[i])) continue;
    const uint64_t apart = *UnitsApart(as[i], bs[i]);
    // The first differing component is taken even at distance 0, which apart > most alone would
    // pass over; on a tie the earlier one stays.
    if (farthest < 0 || apart > most) {
      farthest = i;
      most = apart;
    }
  }
  if (farthest < 0) return "";
  return ", " + UnitsApartText(as[farthest], bs[farthest]);
}

} // namespace orvane
