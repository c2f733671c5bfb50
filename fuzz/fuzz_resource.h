// What the resource fuzz targets share: the input as text, and the one
// failure the readers may report.
#ifndef ORVANE_FUZZ_FUZZ_RESOURCE_H
#define ORVANE_FUZZ_FUZZ_RESOURCE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "Xfresnel.h"
#include "c4d_symbols.h"
#include "resources/resource_files.h"

namespace orvane::fuzz {

inline std::string Text(const uint8_t *data, size_t size) {
  return std::string(reinterpret_cast<const char *>(data), size);
}

// Runs a reader: it may accept the text or throw ResourceError naming the
// file, and nothing else.
template <typename F> void Read(F reader) {
  try {
    reader();
  } catch (const ResourceError &error) {
    if (error.file() != "fuzz") __builtin_trap();
  }
}

inline const Symbols &DescriptionSymbols() {
  static const Symbols symbols = {
      {"FRESNEL_IOR", FRESNEL_IOR}, {"FRESNEL_INVERT", FRESNEL_INVERT}, {"IDS_FRESNEL", IDS_FRESNEL}};
  return symbols;
}

} // namespace orvane::fuzz

#endif
