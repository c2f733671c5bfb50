// 8-bit greyscale PNG files through libpng's simplified interface, which
// marks 8-bit data as sRGB. Images are encoded in memory and written as
// support/output_file.h writes files: whole, or not at all.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "render/preview.h"
#include "support/output_file.h"

namespace orvane {

std::string EncodePng(const GreyImage &image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
    throw HostError(std::string("cannot encode the image: ") + png.message);
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr))
    throw HostError(std::string("cannot encode the image: ") + png.message);
  bytes.resize(size);
  return bytes;
}

void WritePng(const std::string &path, const GreyImage &image) { WriteOutputFile(path, EncodePng(image)); }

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
