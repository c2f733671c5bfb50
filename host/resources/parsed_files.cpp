/*
 * Builds the stamp that tells one version of a file from another, out of its size, its times and,
 * on POSIX, its inode data.
 */
#include "resources/parsed_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/file_path.h"

namespace orvane {

FileStamp StampOf(const std::string &path) {
  std::error_code size_error, time_error;
  FileStamp::Version version;
  version.size = std::filesystem::file_size(FilePath(path), size_error);
  version.modified = std::filesystem::last_write_time(FilePath(path), time_error);
  // A failed query gives the empty stamp, never a half-filled one, and two empty stamps compare
  // equal.
  if (size_error || time_error) return FileStamp{};
#ifndef _WIN32
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return FileStamp{};
  version.device = static_cast<uintmax_t>(status.st_dev);
  version.inode = static_cast<uintmax_t>(status.st_ino);
  version.changed_seconds = static_cast<int64_t>(status.st_ctim.tv_sec);
  version.changed_nanoseconds = static_cast<int64_t>(status.st_ctim.tv_nsec);
#endif
  return FileStamp{version};
}

} // namespace orvane
