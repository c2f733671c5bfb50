/*
 * Works out the candidate folders purely by cutting and joining the text of the program's path,
 * then asks the file system about them in order and takes the first that is a directory. The names
 * tried are collected on the way, so the error can list them.
 */
#include "runtime/default_plugin_folder.h"

#include <filesystem>

#include "runtime/host_error.h"
#include "support/file_path.h"
#include "support/joined_path.h"

namespace orvane {

namespace {

#ifdef _WIN32
constexpr const char *kSeparators = "\\/";
#else
constexpr const char *kSeparators = "/";
#endif

// The package's hosts lie in tools/PLATFORM/, beside its orvane/.
constexpr const char *kToolsFolder = "tools";
constexpr const char *kPluginFolder = "orvane";

// The folder that holds path, with its trailing separator, and the last
// name of path; false when path has no folder part.
bool Split(const std::string &path, std::string &parent, std::string &name) {
  const size_t last = path.find_last_of(kSeparators);
  if (last == std::string::npos) return false;
  // The separator stays with the parent so that a name can be appended directly: "/a/b" gives
  // "/a/" and "b".
  parent = path.substr(0, last + 1);
  name = path.substr(last + 1);
  return true;
}

} // namespace

std::vector<std::string> DefaultPluginFolders(const std::string &program_folder) {
  std::vector<std::string> folders = {JoinedPath(program_folder, kPluginFolder)};
  std::string tools, platform, package, tools_name;
  // For "/pkg/tools/linux" the first split gives "/pkg/tools/" and "linux"; without its last
  // separator, the second gives "/pkg/" and "tools", so "/pkg/orvane" is added. A trailing
  // separator would leave platform empty and lose this candidate.
  if (Split(program_folder, tools, platform) && !platform.empty() &&
      Split(tools.substr(0, tools.size() - 1), package, tools_name) && tools_name == kToolsFolder)
    folders.push_back(package + kPluginFolder);
  return folders;
}

std::string FindDefaultPluginFolder(const std::string &program_folder) {
  if (program_folder.empty())
    throw HostError("cannot tell which folder this program is in, where its plug-in folder is looked for; "
                    "give --plugin DIR");
  const std::vector<std::string> folders = DefaultPluginFolders(program_folder);
  std::string places;
  for (const std::string &folder : folders) {
    std::error_code error;
    // With an error_code this does not throw: a folder that cannot be examined counts as absent
    // and the next one is tried.
    if (std::filesystem::is_directory(FilePath(folder), error)) return folder;
    places += (places.empty() ? "" : folder == folders.back() ? " nor " : ", ") + folder;
  }
  if (folders.size() == 1)
    throw HostError("plug-in folder " + places + " does not exist or is not a folder; give --plugin DIR");
  throw HostError("no plug-in folder: neither " + places + " is a folder; give --plugin DIR");
}

} // namespace orvane
