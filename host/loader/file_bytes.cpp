/*
 * Loads a module file whole once its size is accepted, and turns an offset and size into a pointer
 * into the buffer the FileBytes owns.
 */
#include "loader/file_bytes.h"

#include <filesystem>
#include <fstream>

#include "support/format.h"

namespace orvane {

const uint8_t *FileBytes::Range(uint64_t offset, uint64_t size, const std::string &what) const {
  // The subtraction cannot wrap once offset is known to be within the file, where offset + size
  // could. In a 100-byte file, offset 96 leaves 4 bytes, so size 8 is refused.
  if (offset > data_.size() || size > data_.size() - offset)
    throw FileFormatError("is truncated: " + what + " at offset " + std::to_string(offset) + " needs " +
                          std::to_string(size) + " bytes, and the file has " + std::to_string(data_.size()));
  return data_.data() + offset;
}

std::vector<uint8_t> ReadModuleFile(const std::string &path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw FileFormatError("cannot be read: " + error.message());
  if (size > kMaxModuleFileBytes)
    throw FileFormatError("is too large for a module: " + std::to_string(size) +
                          " bytes, and a module has at most " + std::to_string(kMaxModuleFileBytes));
  std::vector<uint8_t> data(static_cast<size_t>(size));
  std::ifstream file(path, std::ios::binary);
  // A file that shrank after its size was taken gives a short read, which fails here too.
  if (!file.read(reinterpret_cast<char *>(data.data()), static_cast<std::streamsize>(data.size())))
    throw FileFormatError("cannot be read");
  return data;
}

std::string Hex(uint64_t value) { return Formatted("0x%llx", static_cast<unsigned long long>(value)); }

} // namespace orvane
