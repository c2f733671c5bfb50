// Paths as the host holds them, in UTF-8 as every text of the host, and as
// the file system takes them. On Windows a path made from a std::string
// would be read in the system's code page, where the UTF-8 of a name
// outside ASCII (a user's folder C:\Users\José) names another file, or none:
// there every path reaches the file system as the UTF-16 its UTF-8 names.
// (A path's string() gives UTF-8 back, on Windows too.)
#ifndef ORVANE_HOST_SUPPORT_FILE_PATH_H
#define ORVANE_HOST_SUPPORT_FILE_PATH_H

#include <filesystem>
#include <string>

namespace orvane {

// The file system's path for the host's path, which is UTF-8.
inline std::filesystem::path FilePath(const std::string &path) { return std::filesystem::u8path(path); }

} // namespace orvane

#endif
