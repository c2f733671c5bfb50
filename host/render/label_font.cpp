#include "render/label_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "render/label_font_data.h"

// The rasteriser, private to this file. Its arithmetic is single-precision
// additions, multiplications and divisions in the order it writes them, and
// floor and ceil; the functions it names but a TrueType outline never
// reaches (cubic curves, distance fields) are the C library's.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace orvane {

namespace {

// The face, read once from the bytes the build compiled in.
const stbtt_fontinfo &Face() {
  static const stbtt_fontinfo face = [] {
    stbtt_fontinfo info{};
    const int offset = stbtt_GetFontOffsetForIndex(kLabelFontData, 0);
    if (offset < 0 || stbtt_InitFont(&info, kLabelFontData, offset) == 0)
      throw std::logic_error("the labels' font compiled into the host cannot be read");
    return info;
  }();
  return face;
}

// The scale from font units to pixels for an em of that many pixels.
float ScaleFor(double em) { return stbtt_ScaleForMappingEmToPixels(&Face(), static_cast<float>(em)); }

// Where each character's pen stands, in pixels from the label's start: the
// advances and the kerning between pairs, summed in single precision.
std::vector<float> PenPositions(const std::string &text, float scale, float &end) {
  std::vector<float> pens;
  float pen = 0.0f;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    pens.push_back(pen);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&Face(), c, &advance, &bearing);
    pen += scale * static_cast<float>(advance);
    if (i + 1 < text.size())
      pen += scale * static_cast<float>(
                         stbtt_GetCodepointKernAdvance(&Face(), c, static_cast<unsigned char>(text[i + 1])));
  }
  end = pen;
  return pens;
}

// One glyph's box in pixels for a pen at a whole pixel plus shift.
struct GlyphBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // y from the baseline, down positive
};

GlyphBox BoxOf(int c, float scale, float shift) {
  GlyphBox box;
  stbtt_GetCodepointBitmapBoxSubpixel(&Face(), c, scale, scale, shift, 0.0f, &box.x0, &box.y0, &box.x1,
                                      &box.y1);
  return box;
}

// grey over what is there by coverage in 0..255, rounded to nearest.
uint8_t Blend(uint8_t under, uint8_t grey, uint8_t coverage) {
  return static_cast<uint8_t>((under * (255 - coverage) + grey * coverage + 127) / 255);
}

} // namespace

LabelExtent MeasureLabel(const std::string &text, double em) {
  const float scale = ScaleFor(em);
  float end = 0.0f;
  const std::vector<float> pens = PenPositions(text, scale, end);
  LabelExtent extent;
  extent.width = end;
  for (size_t i = 0; i < text.size(); ++i) {
    const float whole = std::floor(pens[i]);
    const GlyphBox box = BoxOf(static_cast<unsigned char>(text[i]), scale, pens[i] - whole);
    if (box.x1 <= box.x0) continue; // a space: no ink
    extent.above = std::max(extent.above, static_cast<double>(-box.y0));
    extent.below = std::max(extent.below, static_cast<double>(box.y1));
  }
  return extent;
}

void DrawLabel(GreyImage &image, int left, int baseline, double em, const std::string &text, uint8_t grey) {
  const float scale = ScaleFor(em);
  float end = 0.0f;
  const std::vector<float> pens = PenPositions(text, scale, end);
  std::vector<unsigned char> coverage;
  for (size_t i = 0; i < text.size(); ++i) {
    // The glyph at its pen's whole pixel, the rest of the pen's position
    // handed to the rasteriser as a shift.
    const int c = static_cast<unsigned char>(text[i]);
    const float whole = std::floor(pens[i]);
    const float shift = pens[i] - whole;
    const GlyphBox box = BoxOf(c, scale, shift);
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (w <= 0 || h <= 0) continue;
    coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_MakeCodepointBitmapSubpixel(&Face(), coverage.data(), w, h, w, scale, scale, shift, 0.0f, c);
    const int x0 = left + static_cast<int>(whole) + box.x0, y0 = baseline + box.y0;
    for (int row = 0; row < h; ++row) {
      const int y = y0 + row;
      if (y < 0 || y >= image.height) continue;
      for (int column = 0; column < w; ++column) {
        const int x = x0 + column;
        if (x < 0 || x >= image.width) continue;
        uint8_t &pixel =
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
        pixel =
            Blend(pixel, grey,
                  coverage[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column)]);
      }
    }
  }
}

} // namespace orvane
