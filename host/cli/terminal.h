// A picture is never written onto a terminal: whether a path leads to one,
// and the refusal. (Whether a standard descriptor is one is
// process/standard_descriptors.h.)
#ifndef ORVANE_HOST_CLI_TERMINAL_H
#define ORVANE_HOST_CLI_TERMINAL_H

#include <string>

namespace orvane {

// Whether path names a terminal's device (/dev/tty, /dev/pts/3); false for
// anything else, and always on Windows.
bool NamesTerminal(const std::string &path);

// UsageError when a picture written to path would reach a terminal, whether
// "-" or a name of a descriptor of this process (/dev/stdout, /dev/fd/2)
// leads there, or the terminal's own device (/dev/tty).
void RefuseTerminalOutput(const std::string &path);

} // namespace orvane

#endif
