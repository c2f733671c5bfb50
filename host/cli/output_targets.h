// What a command refuses to write onto, found out before it writes: the
// plug-in under test, and, for a picture, a terminal.
#ifndef ORVANE_HOST_CLI_OUTPUT_TARGETS_H
#define ORVANE_HOST_CLI_OUTPUT_TARGETS_H

#include <string>

namespace orvane {

// OutputError when an output path names the module loaded from folder, or a
// file of its resources: what a command writes never overwrites the plug-in.
void RefuseOutputOntoPlugin(const std::string &output, const std::string &module_path,
                            const std::string &folder);

// UsageError when a picture written to path would reach a terminal, whether
// "-" or a name of a descriptor of this process (/dev/stdout, /dev/fd/2)
// leads there, or the terminal's own device (/dev/tty).
void RefuseTerminalOutput(const std::string &path);

} // namespace orvane

#endif
