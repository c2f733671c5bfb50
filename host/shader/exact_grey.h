// The grey a sample should give, worked out apart from the module's steps
// and from the host's reference (reference_grey.h): the reflectance of the
// sample's vectors as given, from the amplitude ratios of the Fresnel
// equations, in long double, after an exact rescaling of each vector by a
// power of two. What the laws of reflectance hold a module to where its bits
// may differ from the reference's, and how a law that compares two samples
// tells which of them is wrong.
//
// Its error: the cosine and the ratios take a few roundings each, in long
// double (64 bits on x86) or, where that is no wider than double, in double:
// a few units in the last place of double precision, far below one unit of
// single precision, except where the grey is steep (near grazing, near the
// critical angle, near n = 1) and any change of the cosine moves it far.
#ifndef ORVANE_HOST_SHADER_EXACT_GREY_H
#define ORVANE_HOST_SHADER_EXACT_GREY_H

#include <cstdint>
#include <optional>
#include <string>

#include "samples/sample_lines.h"

namespace orvane {

// The exact grey lies from low to high, each rounded to single precision:
// the shader squares the index in single precision, and squared exactly it
// gives a grey a few units in the last place away, so both ends are right.
struct GreyBounds {
  float low;
  float high;
};

// The grey of sample, with its own index and invert switch: black without
// volume data or without a ray, for a non-finite component or a NaN index; a mirror (1, or 0
// inverted) for an index whose square overflows single precision; at a zero
// cosine (a normal perpendicular to the ray, a zero normal or direction) 1,
// or 0 inverted; else the reflectance of the vectors, or one minus it.
// Nothing at the two points where the formula is 0/0 (n = 1 at a zero
// cosine, n = 0 head-on), whose value is the module's own choice.
std::optional<GreyBounds> ExactGrey(const SampleLine &sample);

// The greys a module right within rounding may give the sample: the exact
// grey with what it is made of each moved by 2^-48 either way (some thirty
// units in the last place of double precision, more than the roundings of
// any order of the shader's steps leave): the cosine, the square of the
// index less the square of the sine (by 2^-48 of the larger of 1 and the
// square of the index), and the reflectance. Where the grey is not steep
// these bounds are those of ExactGrey, or one unit in the last place wider
// when a rounding boundary of single precision lies that near; near
// grazing, near the critical angle and near n = 1 they widen as far as the
// slope takes them, and a grey within 2^-48 of 0 may be 0.
std::optional<GreyBounds> GreyWithinRounding(const SampleLine &sample);

// How many units in the last place of single precision seen lies outside
// bounds: 0 within them; nothing for NaN.
std::optional<uint64_t> UnitsOutside(float seen, const GreyBounds &bounds);

// The bounds as a fault reads them: one number, or "low to high".
std::string BoundsText(const GreyBounds &bounds);

} // namespace orvane

#endif
