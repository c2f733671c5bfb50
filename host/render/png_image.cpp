// 8-bit greyscale PNG files through libpng.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "render/preview.h"

namespace orvane {

void CheckWritable(const std::string &path) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw HostError("cannot write " + path + ": " + std::strerror(errno));
  std::fclose(file);
}

// libpng's simplified interface: it keeps its errors to itself and marks
// 8-bit data as sRGB.
void WritePng(const std::string &path, const GreyImage &image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_GRAY;
  errno = 0;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    const std::string reason = errno != 0 ? std::strerror(errno) : png.message;
    throw HostError("cannot write " + path + ": " + reason);
  }
}

GreyImage ReadPng(const std::string &path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    throw HostError("cannot read " + path + ": " + png.message);
  png.format = PNG_FORMAT_GRAY;
  GreyImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
    throw HostError("cannot read " + path + ": " + png.message);
  return image;
}

} // namespace orvane
