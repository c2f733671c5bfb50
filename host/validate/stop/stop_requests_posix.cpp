// The validator's stop and end on Linux: signal handlers that ask the run to
// stop, that hold back the end from outside while a check's processes are
// under way, and that stop those processes with the validator.
#include "validate/stop/stop_requests.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <vector>

#include "support/signal_names.h"

namespace orvane {

namespace {

// The signals that ask the validator to stop.
constexpr int kStopSignals[] = {SIGINT, SIGTERM};
// The signals that stop a job: Ctrl-Z, and a job in the background that
// reads from or writes to its terminal.
constexpr int kJobStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool IsStopSignal(int signal) {
  return std::find(std::begin(kStopSignals), std::end(kStopSignals), signal) != std::end(kStopSignals);
}

volatile sig_atomic_t interrupted = 0;

// Whether a second stop request ends the validator (CatchInterruptions).
volatile sig_atomic_t second_ends = 0;

// Ends the validator as signal does by default, from its handler: raised
// again, the signal arrives as the handler returns.
void EndAsByDefault(int signal) {
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void OnInterruption(int signal) {
  if (interrupted != 0 && second_ends != 0) EndAsByDefault(signal);
  interrupted = 1;
}

// Whether a check's processes are under way, their process group (0: none
// yet), and the signal that came to end the validator meanwhile (0: none).
volatile sig_atomic_t check_under_way = 0;
volatile sig_atomic_t check_group = 0;
volatile sig_atomic_t ending_signal = 0;

// A signal that ends the validator (any of CatchableEndingSignals, but the
// two that stop it) ends it at once, as by default, when no check's
// processes are under way; else it waits for them to be ended
// (EndingWaits). A fault of the validator itself is no end from outside: it
// ends the validator at once.
void OnEndOfValidator(int signal, siginfo_t *info, void *) {
  if ((FaultMayRaise(signal) && !SentByAnotherProcess(info)) || check_under_way == 0) {
    EndAsByDefault(signal);
    return;
  }
  ending_signal = signal;
}

// The time on the monotonic clock, in nanoseconds; for a signal handler.
long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// How long the validator has been stopped by a job stop, in all.
std::atomic<long long> stopped_nanoseconds{0};
static_assert(std::atomic<long long>::is_always_lock_free, "a signal handler adds to it");

// A job stop (Ctrl-Z; a job in the background at its terminal) stops the
// check's processes, then the validator, as by default; once the validator
// is continued (or the stop was discarded, as in an orphaned process group),
// the check's processes go on too, and the time it stood still is kept, so
// that the check's time counts only while it ran.
void OnJobStop(int signal) {
  const int saved_errno = errno;
  const pid_t group = static_cast<pid_t>(check_group);
  if (group > 0) kill(-group, SIGSTOP);
  const long long began = MonotonicNanoseconds();
  struct sigaction by_default {
  }, ours{};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(signal, &by_default, &ours);
  // Raised while the handler holds it back, then let through: the
  // validator stops here, and goes on here when it is continued.
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
  sigaction(signal, &ours, nullptr);
  stopped_nanoseconds.fetch_add(MonotonicNanoseconds() - began);
  if (group > 0) kill(-group, SIGCONT);
  errno = saved_errno;
}

// Whether the action now set for signal is one of this file's handlers.
bool OursNow(int signal) {
  struct sigaction now {};
  if (sigaction(signal, nullptr, &now) != 0) return false;
  if ((now.sa_flags & SA_SIGINFO) != 0) return now.sa_sigaction == OnEndOfValidator;
  return now.sa_handler == OnInterruption || now.sa_handler == OnJobStop;
}

// Sets signal's action to action where it has its default action still: one
// that is ignored (nohup) or handled by another stays so.
void WhereDefault(int signal, struct sigaction &action) {
  struct sigaction now {};
  if (sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL)
    sigaction(signal, &action, nullptr);
}

} // namespace

EndingWaits::EndingWaits() { check_under_way = 1; }

EndingWaits::~EndingWaits() {
  check_group = 0;
  check_under_way = 0;
  if (const int signal = ending_signal) EndAsByDefault(signal);
}

void EndingWaits::StopsWithTheValidator(pid_t group) const { check_group = group; }

bool WaitEnds() { return interrupted != 0 || ending_signal != 0; }

std::chrono::nanoseconds TimeStopped() { return std::chrono::nanoseconds(stopped_nanoseconds.load()); }

void DefaultValidatorSignals() {
  std::vector<int> caught = CatchableEndingSignals();
  caught.insert(caught.end(), std::begin(kJobStopSignals), std::end(kJobStopSignals));
  for (const int signal : caught)
    if (OursNow(signal)) ::signal(signal, SIG_DFL);
}

bool ValidatorInterrupted() { return interrupted != 0; }

void SecondStopEnds() { second_ends = 1; }

void CatchInterruptions(bool checks_in_this_process) {
  second_ends = checks_in_this_process ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  // A write to a terminal or a pipe that the signal comes in is resumed,
  // not failed: the run then stops as asked, its lines whole.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
  // Every other signal that would end the validator, and the job stops.
  struct sigaction ending {};
  ending.sa_sigaction = OnEndOfValidator;
  ending.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ending.sa_mask);
  for (const int signal : CatchableEndingSignals())
    if (!IsStopSignal(signal)) WhereDefault(signal, ending);
  struct sigaction stopping {};
  stopping.sa_handler = OnJobStop;
  stopping.sa_flags = SA_RESTART;
  sigemptyset(&stopping.sa_mask);
  for (const int signal : kJobStopSignals) WhereDefault(signal, stopping);
}

} // namespace orvane
