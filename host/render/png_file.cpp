#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "render/png_file.h"
#include "runtime/host_error.h"
#include "support/output_file.h"

namespace orvane {

namespace {

// stb_image_write's writer into memory.
void AppendBytes(void *context, void *data, int size) {
  static_cast<std::string *>(context)->append(static_cast<const char *>(data), static_cast<size_t>(size));
}

// The CRC-32 of a PNG chunk's type and data (ISO 3309), bit by bit.
uint32_t Crc32(const std::string &bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string BigEndian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// The sRGB chunk, rendering intent perceptual: the greys are sRGB-encoded.
std::string SrgbChunk() {
  const std::string body = std::string("sRGB") + '\0';
  return BigEndian(1) + body + BigEndian(Crc32(body));
}

// The signature (8 bytes) and IHDR (4 + 4 + 13 + 4), after which chunks may
// be put.
constexpr size_t kAfterHeader = 8 + 25;

} // namespace

std::string EncodePng(const GreyImage &image) {
  std::string bytes;
  if (stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, 1, image.pixels.data(),
                             image.width) == 0 ||
      bytes.size() < kAfterHeader)
    throw HostError("cannot encode the image");
  return bytes.insert(kAfterHeader, SrgbChunk());
}

void WritePng(const std::string &path, const GreyImage &image) { WriteOutputFile(path, EncodePng(image)); }

} // namespace orvane
