/*
 * Looks numbers up by a linear scan of one constant table per platform, and falls back to printing
 * the number where no row matches. On POSIX each row also carries what the signal means and
 * whether a fault may raise it, and the functions that gather signals filter those rows. Real-time
 * signals have no rows: they are handled as the range from SIGRTMIN to SIGRTMAX, whose ends the C
 * library may compute at run time.
 */
#include "support/signal_names.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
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
struct Signal {
  int code;
  const char *name;
  SignalMeaning meaning;
  bool fault; // a fault of the process itself may raise it
};

constexpr SignalMeaning kCrash = SignalMeaning::Crash;
constexpr SignalMeaning kEndFromOutside = SignalMeaning::EndFromOutside;
constexpr SignalMeaning kOther = SignalMeaning::Other;

// Meaning and fault are separate columns: SIGTRAP and SIGSYS may come from a fault yet count as
// Other, so neither column can be derived from the other. SignalsMeaning returns its signals in
// row order.
const Signal kSignals[] = {
    {SIGSEGV, "SIGSEGV", kCrash, true},
    {SIGBUS, "SIGBUS", kCrash, true},
    {SIGILL, "SIGILL", kCrash, true},
    {SIGFPE, "SIGFPE", kCrash, true},
    {SIGABRT, "SIGABRT", kCrash, true},
    {SIGHUP, "SIGHUP", kEndFromOutside, false},
    {SIGINT, "SIGINT", kEndFromOutside, false},
    {SIGQUIT, "SIGQUIT", kEndFromOutside, false},
    {SIGTERM, "SIGTERM", kEndFromOutside, false},
    {SIGUSR1, "SIGUSR1", kEndFromOutside, false},
    {SIGUSR2, "SIGUSR2", kEndFromOutside, false},
    {SIGALRM, "SIGALRM", kEndFromOutside, false},
    {SIGPIPE, "SIGPIPE", kEndFromOutside, false},
    {SIGXCPU, "SIGXCPU", kEndFromOutside, false},
    {SIGVTALRM, "SIGVTALRM", kEndFromOutside, false},
    {SIGPROF, "SIGPROF", kEndFromOutside, false},
#ifdef SIGPWR
    {SIGPWR, "SIGPWR", kEndFromOutside, false},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT", kEndFromOutside, false},
#endif
    {SIGIO, "SIGIO", kEndFromOutside, false},
    {SIGTRAP, "SIGTRAP", kOther, true},
    {SIGSYS, "SIGSYS", kOther, true},
    {SIGKILL, "SIGKILL", kOther, false},
    {SIGXFSZ, "SIGXFSZ", kOther, false},
};

// The real-time signals, which no row names: their numbers are the C
// library's to set.
bool RealTime(int signal) { return signal >= SIGRTMIN && signal <= SIGRTMAX; }
#endif

} // namespace

#ifdef _WIN32
const char *ExceptionName(unsigned long code) {
  for (const Exception &entry : kExceptions)
    if (entry.code == code) return entry.name;
  return nullptr;
}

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

std::vector<int> SignalsMeaning(SignalMeaning meaning) {
  std::vector<int> signals;
  for (const Signal &entry : kSignals)
    if (entry.meaning == meaning) signals.push_back(entry.code);
  if (meaning == SignalMeaning::EndFromOutside)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

std::vector<int> CatchableEndingSignals() {
  std::vector<int> signals;
  // Each signal has one row and each meaning is listed once, so no number comes twice. A meaning
  // added to the enum must be added here too, or its signals are left out.
  for (const SignalMeaning meaning :
       {SignalMeaning::Crash, SignalMeaning::EndFromOutside, SignalMeaning::Other})
    for (const int signal : SignalsMeaning(meaning))
      if (signal != SIGKILL) signals.push_back(signal);
  return signals;
}

bool FaultMayRaise(int signal) {
  for (const Signal &entry : kSignals)
    if (entry.code == signal) return entry.fault;
  // Real-time signals end here too, having no row.
  return false;
}

bool SentByAnotherProcess(const siginfo_t *info) {
  if (info == nullptr) return false;
  const bool sent = info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL;
  // si_pid holds a sender only for a signal that was sent, so the code is tested first. A raise()
  // in this process also counts as sent, and comparing the pid drops it.
  return sent && info->si_pid != getpid();
}

std::string SignalText(int signal) {
  if (const char *name = SignalName(signal)) return name;
  if (RealTime(signal)) {
    // Tested before the offset form: with SIGRTMIN 34 and SIGRTMAX 64, signal 64 gives "SIGRTMAX"
    // rather than "SIGRTMIN+30", and 37 gives "SIGRTMIN+3".
    if (signal == SIGRTMAX) return "SIGRTMAX";
    return signal == SIGRTMIN ? "SIGRTMIN" : "SIGRTMIN+" + std::to_string(signal - SIGRTMIN);
  }
  return "signal " + std::to_string(signal);
}
#endif

} // namespace orvane
