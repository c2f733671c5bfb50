// Whether what the host writes reaches a terminal: progress and colour are
// shown there, and a picture is never written onto one.
#ifndef ORVANE_HOST_CLI_TERMINAL_H
#define ORVANE_HOST_CLI_TERMINAL_H

#include <string>

namespace orvane {

// Whether the descriptor (0, 1 or 2) is a terminal.
bool OnTerminal(int descriptor);

// Whether path names a terminal's device (/dev/tty, /dev/pts/3); false for
// anything else, and always on Windows.
bool NamesTerminal(const std::string &path);

} // namespace orvane

#endif
