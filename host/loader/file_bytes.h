// A module file's bytes, read whole, and the one checked accessor through
// which every reader of its records goes: a read that would pass the end of
// the file is refused with an error naming what was read and where, never
// made. The readers of a module's records (the Mach-O mapper, the import
// readers) throw FileFormatError, whose text completes "the FORMAT file ...".
#ifndef ORVANE_HOST_LOADER_FILE_BYTES_H
#define ORVANE_HOST_LOADER_FILE_BYTES_H

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

// The most a module file may hold; a larger one is refused before it is read.
constexpr uint64_t kMaxModuleFileBytes = 64u << 20;

// What is wrong with a file, as the rest of a sentence about it: "is
// truncated: ...", "has ...".
class FileFormatError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class FileBytes {
public:
  explicit FileBytes(std::vector<uint8_t> data) : data_(std::move(data)) {}

  // The T at offset, what naming it in the error.
  template <typename T> T Read(uint64_t offset, const std::string &what) const {
    T value;
    std::memcpy(&value, Range(offset, sizeof(T), what), sizeof value);
    return value;
  }

  // The size bytes at offset, all of them in the file.
  const uint8_t *Range(uint64_t offset, uint64_t size, const std::string &what) const;

  uint64_t size() const { return data_.size(); }

private:
  std::vector<uint8_t> data_;
};

// The whole file at path, once its size is known to be a module's; throws
// FileFormatError.
std::vector<uint8_t> ReadModuleFile(const std::string &path);

// value in hexadecimal, as errors give addresses: "0x1f40".
std::string Hex(uint64_t value);

} // namespace orvane

#endif
