// The plug-in folder the build laid out, for the targets that load its
// module.
#ifndef ORVANE_FUZZ_FUZZ_PLUGIN_H
#define ORVANE_FUZZ_FUZZ_PLUGIN_H

#include <filesystem>
#include <string>
#include <system_error>

namespace orvane::fuzz {

// The folder as a path from the working folder, where there is one: a
// target run in its build folder, as scripts/fuzz-targets runs it, names it
// alike in every clone, so that where the clone lies, whose path's length
// the host's loops over a path count, changes no run.
inline const std::string &PluginFolder() {
  static const std::string folder = [] {
    std::error_code error;
    const std::filesystem::path relative = std::filesystem::relative(ORVANE_FUZZ_PLUGIN_DIR, error);
    return error || relative.empty() ? std::string(ORVANE_FUZZ_PLUGIN_DIR) : relative.string();
  }();
  return folder;
}

} // namespace orvane::fuzz

#endif
