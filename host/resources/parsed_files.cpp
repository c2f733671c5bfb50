#include "resources/parsed_files.h"

namespace orvane {

FileStamp StampOf(const std::string &path) {
  std::error_code size_error, time_error;
  const uintmax_t size = std::filesystem::file_size(path, size_error);
  const auto time = std::filesystem::last_write_time(path, time_error);
  if (size_error || time_error) return FileStamp{};
  return FileStamp{std::make_pair(size, time)};
}

} // namespace orvane
