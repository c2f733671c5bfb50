/*
 * Takes the width from the first source that gives a usable one: the terminal, then the
 * environment, then a fixed default, so the answer is never 0. Nothing is cached, so each call
 * asks again. Escape support is judged without asking the terminal.
 */
#include "support/terminal_width.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/numbers.h"

namespace orvane {

namespace {

// The columns the terminal reports, or 0.
size_t ReportedColumns(int descriptor) {
#ifdef _WIN32
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) return 0;
  // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<size_t>(columns) : 0;
#else
  winsize size{};
  if (ioctl(descriptor, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
#endif
}

} // namespace

size_t TerminalColumns(int descriptor) {
  if (const size_t reported = ReportedColumns(descriptor)) return reported;
  const char *columns = std::getenv("COLUMNS");
  if (columns != nullptr) {
    const IntegerText given = ParseInteger(columns);
    // Values out of range, such as 0 or 100001, fall through to the default.
    if (given.kind == IntegerText::Kind::Integer && given.value > 0 && given.value <= 100000)
      return static_cast<size_t>(given.value);
  }
  return kAssumedTerminalColumns;
}

bool TerminalTakesEscapes() {
#ifdef _WIN32
  return false;
#else
  const char *term = std::getenv("TERM");
  // An unset TERM counts as taking escapes.
  return term == nullptr || std::strcmp(term, "dumb") != 0;
#endif
}

} // namespace orvane
