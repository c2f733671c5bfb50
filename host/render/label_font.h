// Short labels drawn into a grey image in DejaVu Sans, an outline face the
// build compiles into the host, rasterised with coverage (stb_truetype):
// smooth edges at any size, and, since the rasteriser's arithmetic is plain
// IEEE single precision (see CMakeLists.txt), the same pixels on every
// platform.
#ifndef ORVANE_HOST_RENDER_LABEL_FONT_H
#define ORVANE_HOST_RENDER_LABEL_FONT_H

#include <cstdint>
#include <string>

#include "render/png_file.h"

namespace orvane {

// Where a label's ink lies at an em size, in pixels, from the left end of its
// baseline: width is how far its pen advances, above and below how far its
// ink reaches up and down (both from the baseline, positive).
struct LabelExtent {
  double width = 0;
  double above = 0;
  double below = 0;
};
LabelExtent MeasureLabel(const std::string &text, double em);

// Draws text in grey, its baseline starting at the pixel corner (left,
// baseline), each pixel blended with what is there by the share of it the
// glyphs cover; what falls outside the image is cut. A character the face
// lacks is drawn as the face's box for a missing glyph.
void DrawLabel(GreyImage &image, int left, int baseline, double em, const std::string &text, uint8_t grey);

} // namespace orvane

#endif
