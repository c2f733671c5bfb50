// How many columns the terminal behind a descriptor shows in a row.
#ifndef ORVANE_HOST_SUPPORT_TERMINAL_WIDTH_H
#define ORVANE_HOST_SUPPORT_TERMINAL_WIDTH_H

#include <cstddef>

namespace orvane {

// The width a status line must stay within on a terminal of unknown size.
constexpr size_t kAssumedTerminalColumns = 80;

// The terminal's columns as it reports them now (it may be resized at any
// time); where it reports none (a terminal of size 0, as a pseudo-terminal
// may be, or no terminal), COLUMNS when it holds a number, else
// kAssumedTerminalColumns.
size_t TerminalColumns(int descriptor);

} // namespace orvane

#endif
