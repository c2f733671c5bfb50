// 8-bit greyscale PNG files, the same bytes on every platform: encoded by
// stb_image_write, with an sRGB chunk, and written whole or not at all (see
// support/output_file.h).
#ifndef ORVANE_HOST_RENDER_PNG_FILE_H
#define ORVANE_HOST_RENDER_PNG_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// An 8-bit grey image, sRGB-encoded, row by row from the top.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// The image as a greyscale PNG file marked sRGB.
std::string EncodePng(const GreyImage &image);
// Writes that file; OutputError naming the file when it cannot.
void WritePng(const std::string &path, const GreyImage &image);

} // namespace orvane

#endif
