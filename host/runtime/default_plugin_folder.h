// The plug-in folder a host loads when it is given none: orvane/ beside the
// program, as build/orvane-host loads build/orvane/; then, for a program in
// tools/PLATFORM/ as the package lays out its hosts, the package's orvane/
// beside tools/. Only where the program itself lies counts: neither the
// working folder nor the environment can change which folder is loaded.
#ifndef ORVANE_HOST_RUNTIME_DEFAULT_PLUGIN_FOLDER_H
#define ORVANE_HOST_RUNTIME_DEFAULT_PLUGIN_FOLDER_H

#include <string>
#include <vector>

namespace orvane {

// The places looked at, in order, for a program in program_folder (a full
// path without a trailing separator).
std::vector<std::string> DefaultPluginFolders(const std::string &program_folder);

// The first of those places that is a folder. HostError naming every place
// looked at when none is, or when program_folder is "" (not known).
std::string FindDefaultPluginFolder(const std::string &program_folder);

} // namespace orvane

#endif
