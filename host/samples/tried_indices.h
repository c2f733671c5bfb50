// The indices of refraction the shading is tried at most closely, in one
// place: every seed's samples meet each of them at a grid of angles, and
// the laws of reflectance are held at each. Neither 0 nor 1, where what a
// module gives at the points the formula leaves 0/0 is its own choice.
#ifndef ORVANE_HOST_SAMPLES_TRIED_INDICES_H
#define ORVANE_HOST_SAMPLES_TRIED_INDICES_H

namespace orvane {

// Above 1: the shader's default first (the one most renders use), then
// water, glass, diamond and denser media up to the top of the range the
// description gives the index.
constexpr float kTriedIndicesAboveOne[] = {1.6f, 1.1f, 1.33f, 1.5f, 2.0f, 2.42f, 3.0f, 5.0f, 10.0f};
// Below 1: the viewer in the denser medium, where total internal reflection
// begins at the critical angle.
constexpr float kTriedIndicesBelowOne[] = {0.5f, 0.75f, 1 / 1.33f, 0.9f};

// The range the description gives the index (FRESNEL_IOR's limits), over
// which the random samples draw it evenly.
constexpr float kIndexRangeLow = 0.0f;
constexpr float kIndexRangeHigh = 10.0f;

} // namespace orvane

#endif
