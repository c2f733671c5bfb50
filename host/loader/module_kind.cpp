#include "loader/module_kind.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace orvane {

namespace {

// The bytes a file starts with, at most count.
std::vector<uint8_t> Head(const std::string &path, size_t count) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes(count);
  file.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

uint32_t Little(const std::vector<uint8_t> &bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// On Linux every ELF and Mach-O file goes to the loaders, which say what is
// wrong with one of another processor themselves; a host of Windows loads
// the modules of its own processor.
ModuleKind Kind(const std::string &platform, const std::string &host) {
#if defined(__linux__)
  const bool here = platform.rfind("Linux", 0) == 0 || platform.rfind("macOS", 0) == 0;
#elif defined(_WIN64)
  const bool here = platform == "Windows x86-64";
#else
  const bool here = platform == "Windows x86";
#endif
  return ModuleKind{platform, host, here};
}

} // namespace

std::optional<ModuleKind> KindOfModule(const std::string &path) {
  const std::vector<uint8_t> head = Head(path, 4096);
  if (head.size() >= 20 && std::memcmp(head.data(),
                                       "\x7F"
                                       "ELF",
                                       4) == 0) {
    const uint32_t machine = Little(head, 18, 2);
    return Kind(machine == 62  ? "Linux x86-64"
                : machine == 3 ? "Linux x86"
                               : "Linux (another processor)",
                "orvane-host on Linux");
  }
  if (head.size() >= 8 && Little(head, 0, 4) == 0xFEEDFACFu)
    return Kind(Little(head, 4, 4) == 0x01000007u ? "macOS x86-64" : "macOS (another processor)",
                "orvane-host on Linux, which maps it");
  if (head.size() >= 0x40 && head[0] == 'M' && head[1] == 'Z') {
    const uint32_t pe = Little(head, 0x3C, 4);
    if (pe <= head.size() - 6 && std::memcmp(head.data() + pe, "PE\0\0", 4) == 0) {
      const uint32_t machine = Little(head, pe + 4, 2);
      if (machine == 0x8664)
        return Kind("Windows x86-64", "the x86-64 orvane-host.exe (on Windows or under Wine)");
      if (machine == 0x14C) return Kind("Windows x86", "the x86 orvane-host.exe (on Windows or under Wine)");
      return Kind("Windows (another processor)", "no orvane-host");
    }
  }
  return std::nullopt;
}

} // namespace orvane
