// How compare holds one module's colour to another's: bit for bit, or,
// for builds not meant to give the same bits, within a number of units in
// the last place of single precision.
#ifndef ORVANE_HOST_CLI_COLOUR_TOLERANCE_H
#define ORVANE_HOST_CLI_COLOUR_TOLERANCE_H

#include <cstdint>
#include <string>

#include "orvane_abi.h"

namespace orvane {

// Whether a and b match within units units in the last place. At 0 they
// match only with the same bits. Above 0, a NaN matches any NaN, whatever
// its sign and payload (builds may make their NaNs alike only in being
// NaNs), and nothing else; an infinity matches only the same infinity; two
// finite numbers match when they lie at most units apart, and so zeros of
// both signs match.
bool ComponentsMatch(float a, float b, uint32_t units);

// Whether every component of a matches b's, as ComponentsMatch says.
bool ColoursMatch(const OrvVector &a, const OrvVector &b, uint32_t units);

// The tolerance as compare's summary says it held: "bit-identical", or
// "within 2 units in the last place".
std::string ToleranceWords(uint32_t units);

// How far apart a and b lie, two colours whose bits differ, as compare's
// line adds it: ", 3 units in the last place apart" for the component that
// lies farthest, ", a zero of the other sign"; empty where a component is
// not finite (the colours show it).
std::string ColoursApart(const OrvVector &a, const OrvVector &b);

} // namespace orvane

#endif
