// The names of the signals (POSIX) and the exceptions (Windows) that end a
// process, as the host's lines give them: "SIGSEGV",
// "EXCEPTION_ACCESS_VIOLATION". The look-up reads a constant table only, so
// that a signal handler may use it.
#ifndef ORVANE_HOST_SUPPORT_SIGNAL_NAMES_H
#define ORVANE_HOST_SUPPORT_SIGNAL_NAMES_H

#include <string>

namespace orvane {

#ifdef _WIN32
// The exception's name, or null for a code the table does not hold.
const char *ExceptionName(unsigned long code);
// The name, or "exception 0xC0000409" for one the table does not hold.
std::string ExceptionText(unsigned long code);
#else
// The signal's name, or null for one the table does not hold.
const char *SignalName(int signal);
// The name, or "signal 34" for one the table does not hold.
std::string SignalText(int signal);
#endif

} // namespace orvane

#endif
