// The 8-bit sRGB encoding of linear greys, the same on every platform.
#ifndef ORVANE_HOST_RENDER_SRGB_H
#define ORVANE_HOST_RENDER_SRGB_H

#include <cstdint>

namespace orvane {

// The 8-bit level of a linear grey: the encoding's value rounded to the
// nearest of 255ths, greys below 0 (and NaN) 0, above 1 255.
uint8_t EncodeSrgb(double linear);

} // namespace orvane

#endif
