// A folder and what lies in it joined as this platform writes a path, and the
// folder a path lies in: with
// '\' on Windows, '/' elsewhere. The host opens the path it builds and names
// it in its messages alike, so that a Windows host's line reads
// "Z:\plugins\orvane\orvane.cdl64", not "Z:\plugins\orvane/orvane.cdl64".
#ifndef ORVANE_HOST_SUPPORT_JOINED_PATH_H
#define ORVANE_HOST_SUPPORT_JOINED_PATH_H

#include <string>

namespace orvane {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// folder, then relative: one name, or names joined by '/', each '/' written
// as kPathSeparator. No separator is added after a folder that ends in one.
inline std::string JoinedPath(const std::string &folder, std::string relative) {
  for (char &c : relative)
    if (c == '/') c = kPathSeparator;
  const bool ends_in_separator = !folder.empty() && (folder.back() == '/' || folder.back() == kPathSeparator);
  return folder + (folder.empty() || ends_in_separator ? "" : std::string(1, kPathSeparator)) + relative;
}

// The folder that holds path: what comes before its last separator, or the
// root itself for a path in the root ("/" for "/orvane-host", "C:\\" for
// "C:\\orvane-host.exe"); "" when path has no separator.
inline std::string FolderOf(const std::string &path) {
#ifdef _WIN32
  const size_t last = path.find_last_of("\\/");
#else
  const size_t last = path.find_last_of('/');
#endif
  if (last == std::string::npos) return "";
  const bool in_root = last == 0 || (last == 2 && path[1] == ':');
  return path.substr(0, in_root ? last + 1 : last);
}

} // namespace orvane

#endif
