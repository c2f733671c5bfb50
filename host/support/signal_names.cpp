/*
 * Turns the code a process ended with into text by a linear search of a constant table: exceptions
 * on Windows, signals elsewhere. The look-up gives null for a code without a row, and the text
 * function then writes the number instead. The signal table also yields the lists of signals by
 * meaning, so a row added there changes both.
 */
#include "support/signal_names.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include "support/format.h"

namespace orvane {

namespace {

#ifdef _WIN32
struct Exception {
  unsigned long code;
  const char *name;
};

const Exception kExceptions[] = {
    {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW"},
    {EXCEPTION_BREAKPOINT, "EXCEPTION_BREAKPOINT"},
    {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION"},
};
#else
// The name points to a string literal, so a pointer handed out by the look-up stays valid for the
// whole run.
struct Signal {
  int code;
  const char *name;
  SignalMeaning meaning;
};

constexpr SignalMeaning kCrash = SignalMeaning::Crash;
constexpr SignalMeaning kEndFromOutside = SignalMeaning::EndFromOutside;
constexpr SignalMeaning kOther = SignalMeaning::Other;

const Signal kSignals[] = {
    {SIGSEGV, "SIGSEGV", kCrash},
    {SIGBUS, "SIGBUS", kCrash},
    {SIGILL, "SIGILL", kCrash},
    {SIGFPE, "SIGFPE", kCrash},
    {SIGABRT, "SIGABRT", kCrash},
    {SIGHUP, "SIGHUP", kEndFromOutside},
    {SIGINT, "SIGINT", kEndFromOutside},
    {SIGQUIT, "SIGQUIT", kEndFromOutside},
    {SIGTERM, "SIGTERM", kEndFromOutside},
    {SIGUSR1, "SIGUSR1", kEndFromOutside},
    {SIGUSR2, "SIGUSR2", kEndFromOutside},
    {SIGALRM, "SIGALRM", kEndFromOutside},
    {SIGTRAP, "SIGTRAP", kOther},
    {SIGKILL, "SIGKILL", kOther},
    {SIGPIPE, "SIGPIPE", kOther},
    {SIGSYS, "SIGSYS", kOther},
    {SIGXFSZ, "SIGXFSZ", kOther},
    {SIGXCPU, "SIGXCPU", kOther},
};
#endif

} // namespace

#ifdef _WIN32
const char *ExceptionName(unsigned long code) {
  for (const Exception &entry : kExceptions)
    if (entry.code == code) return entry.name;
  return nullptr;
}

// The number is padded to eight hex digits: 0x42, which has no row, gives "exception 0x00000042".
std::string ExceptionText(unsigned long code) {
  const char *name = ExceptionName(code);
  return name != nullptr ? name : Formatted("exception 0x%08lX", code);
}
#else
const char *SignalName(int signal) {
  for (const Signal &entry : kSignals)
    if (entry.code == signal) return entry.name;
  return nullptr;
}

// Growing the vector allocates, so a signal handler must not call this; the list has to be fetched
// beforehand. Crash gives SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT.
std::vector<int> SignalsMeaning(SignalMeaning meaning) {
  std::vector<int> signals;
  for (const Signal &entry : kSignals)
    if (entry.meaning == meaning) signals.push_back(entry.code);
  return signals;
}

// Builds a std::string, which may allocate; inside a signal handler use SignalName, which only
// reads the table.
std::string SignalText(int signal) {
  const char *name = SignalName(signal);
  return name != nullptr ? name : "signal " + std::to_string(signal);
}
#endif

} // namespace orvane
