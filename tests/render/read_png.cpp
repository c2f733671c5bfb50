/*
 * Decodes a PNG into a GreyImage with an stb_image compiled privately into this source, and throws
 * HostError with stb's reason on failure.
 */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "read_png.h"
#include "runtime/host_error.h"

namespace orvane::test {

GreyImage ReadPng(const std::string &path) {
  int width = 0, height = 0, channels = 0;
  stbi_uc *pixels = stbi_load(path.c_str(), &width, &height, &channels, 1);
  if (pixels == nullptr) throw HostError("cannot read " + path + ": " + stbi_failure_reason());
  GreyImage image;
  image.width = width;
  image.height = height;
  // The copy comes before the free: pixels is stb's buffer.
  image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
  stbi_image_free(pixels);
  return image;
}

} // namespace orvane::test
