// How the host shows a colour a module returned, and how far a component
// lies from another, in a line or a fault: the same words wherever they
// appear (compare's lines, validate's faults).
#ifndef ORVANE_HOST_SUPPORT_COLOUR_TEXT_H
#define ORVANE_HOST_SUPPORT_COLOUR_TEXT_H

#include <string>

#include "orvane_abi.h"

namespace orvane {

// The three components, each as typed (FormatFloat): "(0.5, 0.5, 1)".
std::string ComponentsText(const OrvVector &c);

// A grey (IsGrey) as one number, any other colour as its three components.
std::string ColourText(const OrvVector &c);

// ColourText with the components' bit patterns after it, for two colours
// whose texts alone are alike, as NaNs of other payloads are:
// "nan (bits 0x7fc00001)", "(nan, 0.5, 0.5) (bits 0x7fc00001 0x3f000000
// 0x3f000000)".
std::string ColourBitsText(const OrvVector &c);

// "1 unit in the last place", "4 units in the last place".
std::string UnitsInTheLastPlace(double amount);

// How far a lies from b, two floats whose bits differ: "3 units in the
// last place apart", "a zero of the other sign", or "not a number" when
// either is a NaN.
std::string UnitsApartText(float a, float b);

} // namespace orvane

#endif
