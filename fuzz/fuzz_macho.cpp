// The Mach-O mapper over arbitrary files: any file is mapped or refused with
// an error, never crashes the host, never runs for long. What it maps is not
// called.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "loader/dynamic_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = "/tmp/orvane-fuzz-macho-" + std::to_string(getpid()) + ".dylib";
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) __builtin_trap();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::string error;
  const std::unique_ptr<orvane::DynamicLibrary> library = orvane::OpenMachOImage(path, error);
  if (library == nullptr && error.empty()) __builtin_trap();
  return 0;
}
