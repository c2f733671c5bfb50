// The names of the signals (POSIX) and the exceptions (Windows) that end a
// process, as the host's lines give them: "SIGSEGV",
// "EXCEPTION_ACCESS_VIOLATION", and what each signal means of how the
// process ended. The look-up reads a constant table only, so that a signal
// handler may use it.
#ifndef ORVANE_HOST_SUPPORT_SIGNAL_NAMES_H
#define ORVANE_HOST_SUPPORT_SIGNAL_NAMES_H

#include <string>
#include <vector>

namespace orvane {

#ifdef _WIN32
// The exception's name, or null for a code the table does not hold.
const char *ExceptionName(unsigned long code);
// The name, or "exception 0xC0000409" for one the table does not hold.
std::string ExceptionText(unsigned long code);
#else
// What a signal that ended a process says of how it ended.
enum class SignalMeaning {
  // A fault of the process itself, a crash: the processor raises it (SEGV,
  // BUS, ILL, FPE), or the process sends it to itself (ABRT, from abort()).
  // The host's handlers catch these, and leave them to the sanitizers'.
  Crash,
  // An end from outside: what another process sends to end this one (HUP,
  // INT, QUIT, TERM, USR1, USR2, ALRM), which no fault raises and a handler
  // may catch.
  EndFromOutside,
  // Named, but caught by no handler of the host: KILL, which none can catch,
  // and the rest (TRAP, PIPE, SYS, XFSZ, XCPU).
  Other,
};
// The signals of the table that mean meaning, in the table's order.
std::vector<int> SignalsMeaning(SignalMeaning meaning);
// The signal's name, or null for one the table does not hold.
const char *SignalName(int signal);
// The name, or "signal 34" for one the table does not hold.
std::string SignalText(int signal);
#endif

} // namespace orvane

#endif
