/*
 * Turns colours and float distances into text, building the longer forms from the shorter:
 * ColourBitsText extends ColourText, and UnitsApartText words its count through
 * UnitsInTheLastPlace.
 */
#include "support/colour_text.h"

#include <cmath>
#include <optional>

#include "support/bits.h"
#include "support/format.h"
#include "support/numbers.h"

namespace orvane {

std::string ComponentsText(const OrvVector &c) {
  return "(" + FormatFloat(c.x) + ", " + FormatFloat(c.y) + ", " + FormatFloat(c.z) + ")";
}

std::string ColourText(const OrvVector &c) { return IsGrey(c) ? FormatFloat(c.x) : ComponentsText(c); }

std::string ColourBitsText(const OrvVector &c) {
  const std::string bits = IsGrey(c) ? Formatted("0x%08x", Bits(c.x))
                                     : Formatted("0x%08x 0x%08x 0x%08x", Bits(c.x), Bits(c.y), Bits(c.z));
  return ColourText(c) + " (bits " + bits + ")";
}

std::string UnitsInTheLastPlace(double amount) {
  // A whole count in all its digits (two floats lie up to 2^32 units
  // apart), a fraction as the host prints numbers.
  const bool whole = amount >= 0 && amount < 0x1p53 && std::floor(amount) == amount;
  const std::string number = whole ? Formatted("%.0f", amount) : FormatNumber(amount);
  // Only exactly 1 is singular; 0.5 reads as units.
  return number + (amount == 1 ? " unit" : " units") + " in the last place";
}

std::string UnitsApartText(float a, float b) {
  const std::optional<uint64_t> units = UnitsApart(a, b);
  if (!units) return "not a number";
  // UnitsApart counts +0 and -0 as one, so for floats whose bits differ a distance of 0 means
  // opposite zeros. Identical floats would get this text too, hence the caller must rule them out
  // first.
  if (*units == 0) return "a zero of the other sign";
  return UnitsInTheLastPlace(static_cast<double>(*units)) + " apart";
}

} // namespace orvane
