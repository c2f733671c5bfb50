// The laws of reflectance held against the exact grey (shader/exact_grey.h)
// and the greys the shader gives where the formula has nothing to say: the
// reflectance at angles between head-on and grazing, an index whose square
// overflows, a sample without a ray, and non-finite input. Rows of the table
// in shading_laws.cpp.
#ifndef ORVANE_HOST_VALIDATE_CHECKS_EXACT_LAWS_H
#define ORVANE_HOST_VALIDATE_CHECKS_EXACT_LAWS_H

#include "validate/checks/law_trial.h"

namespace orvane {

// At 30, 45 and 60 degrees and at Brewster's angle, for every tried index:
// the exact grey, within the law's units in the last place.
Verdict AnglesOfIncidence(LawTrial &trial, const Law &law);
// Indices from the smallest whose square overflows single precision to the
// largest float, either sign: 1, or 0 inverted.
Verdict OverflowingSquares(LawTrial &trial, const Law &law);
// No volume data, or volume data whose ray is null: black, invert on or
// off.
Verdict WithoutARay(LawTrial &trial, const Law &law);
// A NaN or infinite component of the normal or the direction, or a NaN
// index: black, invert on or off.
Verdict NonFiniteInput(LawTrial &trial, const Law &law);

} // namespace orvane

#endif
