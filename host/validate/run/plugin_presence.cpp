/*
 * Notes at construction whether the folder has a res/, then looks at the disk anew on each call of
 * Gone.
 */
#include "validate/run/plugin_presence.h"

#include <filesystem>
#include <utility>

#include "support/file_path.h"
#include "support/joined_path.h"

namespace orvane {

namespace {

bool IsFolder(const std::string &path) {
  // With an error_code, a path that cannot be examined gives false, not an exception.
  std::error_code error;
  return std::filesystem::is_directory(FilePath(path), error);
}

bool IsFile(const std::string &path) {
  std::error_code error;
  return std::filesystem::is_regular_file(FilePath(path), error);
}

} // namespace

PluginPresence::PluginPresence(std::string folder, std::string module_path)
    : folder_(std::move(folder)), module_path_(std::move(module_path)),
      had_resources_(IsFolder(JoinedPath(folder_, "res"))) {}

std::string PluginPresence::Gone() const {
  // The folder comes first: without it the module and res/ are missing too, and it is the cause to
  // name.
  if (!IsFolder(folder_)) return "the plug-in folder " + folder_ + " is gone";
  if (!IsFile(module_path_)) return "the module file " + module_path_ + " is gone";
  if (had_resources_ && !IsFolder(JoinedPath(folder_, "res")))
    return "the plug-in folder's res/ (" + JoinedPath(folder_, "res") + ") is gone";
  return "";
}

} // namespace orvane
