#include "render/label_font.h"

namespace orvane {

namespace {

struct Glyph {
  char character;
  uint8_t rows[kGlyphHeight]; // top first; bit 4 is the leftmost column
};

// Digits, the point and the sign, and what an exponent, "inf" or "nan" need.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},
    {'i', {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E}}, {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}}, {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
};

const Glyph *GlyphOf(char c) {
  for (const Glyph &glyph : kGlyphs)
    if (glyph.character == c) return &glyph;
  return nullptr;
}

// One font pixel: a scale×scale square, cut to the image.
void FillSquare(GreyImage &image, int x, int y, int scale, uint8_t grey) {
  for (int py = y; py < y + scale; ++py) {
    if (py < 0 || py >= image.height) continue;
    for (int px = x; px < x + scale; ++px) {
      if (px < 0 || px >= image.width) continue;
      image.pixels[static_cast<size_t>(py) * static_cast<size_t>(image.width) + static_cast<size_t>(px)] =
          grey;
    }
  }
}

} // namespace

int LabelWidth(const std::string &text, int scale) {
  if (text.empty()) return 0;
  return (static_cast<int>(text.size()) * kGlyphAdvance - 1) * scale;
}

void DrawLabel(GreyImage &image, int left, int top, int scale, const std::string &text, uint8_t grey) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph *glyph = GlyphOf(text[i]);
    if (glyph == nullptr) continue;
    const int x0 = left + static_cast<int>(i) * kGlyphAdvance * scale;
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int column = 0; column < 5; ++column)
        if (glyph->rows[row] & (0x10 >> column))
          FillSquare(image, x0 + column * scale, top + row * scale, scale, grey);
  }
}

} // namespace orvane
