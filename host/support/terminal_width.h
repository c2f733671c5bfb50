// The terminal the host writes to: how many columns it shows in a row, and
// whether it takes escape sequences (colour, erasing).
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

// Whether the terminal takes escape sequences: not where TERM is "dumb",
// which shows text and takes a carriage return but no escape, nor on
// Windows, whose console takes them only once they are switched on.
bool TerminalTakesEscapes();

} // namespace orvane

#endif
