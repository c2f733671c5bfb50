#include "support/signal_names.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include "support/format.h"

namespace orvane {

namespace {

template <typename Code> struct Named {
  Code code;
  const char *name;
};

template <typename Code, size_t N> const char *Find(const Named<Code> (&table)[N], Code code) {
  for (const Named<Code> &entry : table)
    if (entry.code == code) return entry.name;
  return nullptr;
}

#ifdef _WIN32
const Named<unsigned long> kExceptions[] = {
    {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW"},
    {EXCEPTION_BREAKPOINT, "EXCEPTION_BREAKPOINT"},
    {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION"},
};
#else
const Named<int> kSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGILL, "SIGILL"},   {SIGFPE, "SIGFPE"},
    {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"}, {SIGKILL, "SIGKILL"}, {SIGTERM, "SIGTERM"},
    {SIGINT, "SIGINT"},   {SIGPIPE, "SIGPIPE"}, {SIGSYS, "SIGSYS"},   {SIGXFSZ, "SIGXFSZ"},
    {SIGXCPU, "SIGXCPU"},
};
#endif

} // namespace

#ifdef _WIN32
const char *ExceptionName(unsigned long code) { return Find(kExceptions, code); }

std::string ExceptionText(unsigned long code) {
  const char *name = ExceptionName(code);
  return name != nullptr ? name : Formatted("exception 0x%08lX", code);
}
#else
const char *SignalName(int signal) { return Find(kSignals, signal); }

std::string SignalText(int signal) {
  const char *name = SignalName(signal);
  return name != nullptr ? name : "signal " + std::to_string(signal);
}
#endif

} // namespace orvane
