// The names of the signals (POSIX) and the exceptions (Windows) that end a
// process, as the host's lines give them: "SIGSEGV",
// "EXCEPTION_ACCESS_VIOLATION", and what each signal means of how the
// process ended. The look-ups by number read a constant table only, so that
// a signal handler may use them.
#ifndef ORVANE_HOST_SUPPORT_SIGNAL_NAMES_H
#define ORVANE_HOST_SUPPORT_SIGNAL_NAMES_H

#ifndef _WIN32
#include <signal.h>
#endif

#include <string>
#include <vector>

namespace orvane {

#ifdef _WIN32
// The exception's name, or null for a code the table does not hold.
const char *ExceptionName(unsigned long code);
// The name, or "exception 0xC0000409" for one the table does not hold.
std::string ExceptionText(unsigned long code);
#else
// What a signal that ended a process says of how it ended. The table holds
// every signal whose default action ends a process.
enum class SignalMeaning {
  // A fault of the process itself, a crash: the processor raises it (SEGV,
  // BUS, ILL, FPE), or the process sends it to itself (ABRT, from abort()).
  // The host's handlers catch these, and leave them to the sanitizers'.
  Crash,
  // An end that no fault raises, which a handler may catch: what another
  // process sends to end this one (HUP, INT, QUIT, TERM, USR1, USR2, ALRM,
  // PWR, the real-time signals SIGRTMIN to SIGRTMAX), or what the system
  // sends for a timer, a limit or a broken pipe (VTALRM, PROF, XCPU, PIPE,
  // IO, STKFLT), which another process may send as well.
  EndFromOutside,
  // Named, but no crash the host's handlers report: KILL, which none can
  // catch; TRAP and SYS, which a fault may raise (a breakpoint, a system
  // call the process may not make); XFSZ, which the host ignores.
  Other,
};
// The signals of the table that mean meaning, in the table's order, and for
// an end from outside the real-time signals after them.
std::vector<int> SignalsMeaning(SignalMeaning meaning);
// Every signal of the table that a handler may catch (all but KILL), the
// real-time signals with them: every signal that can end this process from
// outside, one a handler may hold back.
std::vector<int> CatchableEndingSignals();
// Whether a fault of the process itself may raise signal: a crash's, TRAP
// and SYS.
bool FaultMayRaise(int signal);
// Whether the signal a handler was given info of was sent by another
// process (kill, sigqueue, tgkill from it), not raised by the system for
// this process nor sent by this process to itself.
bool SentByAnotherProcess(const siginfo_t *info);
// The signal's name, or null for one the table does not hold (the
// real-time signals among them).
const char *SignalName(int signal);
// The name, "SIGRTMIN+3" for a real-time signal, or "signal 32" for one
// the table does not hold.
std::string SignalText(int signal);
#endif

} // namespace orvane

#endif
