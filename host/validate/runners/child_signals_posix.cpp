#include "validate/runners/child_signals_posix.h"

#include <signal.h>
#include <unistd.h>

#include "support/sanitizers.h"
#include "support/signal_names.h"
#include "validate/journal/step_journal.h"

namespace orvane {

namespace {

OutsideSignal *noted = nullptr;

// Notes a signal that another process sent (si_code 0 or below: kill,
// sigqueue, tgkill); the default action, back since SA_RESETHAND, then
// ends the process as it would have without the handler.
void OnEndingSignal(int signal, siginfo_t *info, void *) {
  if (info != nullptr && info->si_code <= 0 && info->si_pid != getpid() && noted != nullptr) {
    noted->sender.store(info->si_pid);
    noted->signal.store(signal);
  }
  raise(signal);
}

// The actions the fault signals had before NoteCrashes, which the handler
// puts back.
struct sigaction fault_actions[NSIG];

// Notes the thread a fault of the process came on (raised by the processor,
// or sent by the process to itself, as abort() does), which is the thread
// that runs the handler; then leaves the signal to the action it had: the
// same fault comes again as the handler returns, and a signal that was sent
// is raised again.
void OnFault(int signal, siginfo_t *info, void *) {
  const bool own = info == nullptr || info->si_code > 0 || info->si_pid == getpid();
  if (own) StepsCrashed();
  sigaction(signal, &fault_actions[signal], nullptr);
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

} // namespace

// ThreadSanitizer runs a caught signal's handler only when the thread next
// calls into its runtime, which a module looping in its own code never does:
// under it the signals keep their defaults, and such a signal reads as a
// crash again.
void NoteSignalsFromOutside(OutsideSignal &note) {
#if ORVANE_UNDER_THREAD_SANITIZER
  static_cast<void>(note);
  return;
#endif
  noted = &note;
  struct sigaction action {};
  action.sa_sigaction = OnEndingSignal;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : SignalsMeaning(SignalMeaning::EndFromOutside)) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 &&
        now.sa_handler == SIG_DFL)
      sigaction(signal, &action, nullptr);
  }
}

// Under the sanitizers the step is the first thread's in a call.
void NoteCrashes() {
#if ORVANE_UNDER_SANITIZERS
  return;
#endif
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : SignalsMeaning(SignalMeaning::Crash)) {
    if (sigaction(signal, nullptr, &fault_actions[signal]) != 0) continue;
    if ((fault_actions[signal].sa_flags & SA_SIGINFO) == 0 && fault_actions[signal].sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
  }
}

} // namespace orvane
