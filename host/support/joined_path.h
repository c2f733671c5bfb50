// A folder and what lies in it joined as this platform writes a path: with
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

} // namespace orvane

#endif
