// Short labels drawn into a grey image: a 5×7 bitmap font of the characters
// a number is written with, scaled by whole pixels, the same pixels on every
// platform.
#ifndef ORVANE_HOST_RENDER_LABEL_FONT_H
#define ORVANE_HOST_RENDER_LABEL_FONT_H

#include <cstdint>
#include <string>

#include "render/png_file.h"

namespace orvane {

// A glyph's cell, in font pixels: 5 wide and a column of space, 7 high.
constexpr int kGlyphAdvance = 6;
constexpr int kGlyphHeight = 7;

// The label's width in image pixels at the scale (no trailing space).
int LabelWidth(const std::string &text, int scale);

// Draws text in grey with its top-left corner at (left, top), each font pixel
// a scale×scale square; what falls outside the image is cut. A character the
// font lacks is drawn as a blank cell.
void DrawLabel(GreyImage &image, int left, int top, int scale, const std::string &text, uint8_t grey);

} // namespace orvane

#endif
