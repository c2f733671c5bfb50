// The validator's stop and end on Linux: signal handlers that ask the run to
// stop, and that hold back the end from outside while a check's processes
// are under way.
#include "validate/stop/stop_requests.h"

#include <signal.h>

#include <algorithm>
#include <iterator>

#include "support/signal_names.h"

namespace orvane {

namespace {

// The signals that ask the validator to stop.
constexpr int kStopSignals[] = {SIGINT, SIGTERM};

volatile sig_atomic_t interrupted = 0;

// Whether a second stop request ends the validator (CatchInterruptions).
volatile sig_atomic_t second_ends = 0;

void OnInterruption(int signal) {
  if (interrupted != 0 && second_ends != 0) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
  interrupted = 1;
}

// Whether a check's processes are under way, and the signal that came to
// end the validator meanwhile (0: none).
volatile sig_atomic_t check_under_way = 0;
volatile sig_atomic_t ending_signal = 0;

// A signal that ends the validator from outside (HUP, QUIT, USR1, USR2,
// ALRM) ends it at once, as by default, when no check's processes are
// under way; else it waits for them to be ended (EndingWaits).
void OnEndOfValidator(int signal) {
  if (check_under_way == 0) {
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  ending_signal = signal;
}

} // namespace

EndingWaits::EndingWaits() { check_under_way = 1; }

EndingWaits::~EndingWaits() {
  check_under_way = 0;
  if (const int signal = ending_signal) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
}

bool WaitEnds() { return interrupted != 0 || ending_signal != 0; }

void DefaultValidatorSignals() {
  for (const int signal : SignalsMeaning(SignalMeaning::EndFromOutside)) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) == 0 &&
        (now.sa_handler == OnInterruption || now.sa_handler == OnEndOfValidator))
      ::signal(signal, SIG_DFL);
  }
}

bool ValidatorInterrupted() { return interrupted != 0; }

void CatchInterruptions(bool checks_in_this_process) {
  second_ends = checks_in_this_process ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  // A write to a terminal or a pipe that the signal comes in is resumed,
  // not failed: the run then stops as asked, its lines whole.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
  // The other ends from outside, where they have their default action: one
  // that is ignored (nohup) stays ignored.
  struct sigaction ending {};
  ending.sa_handler = OnEndOfValidator;
  ending.sa_flags = SA_RESTART;
  sigemptyset(&ending.sa_mask);
  for (const int signal : SignalsMeaning(SignalMeaning::EndFromOutside)) {
    struct sigaction now {};
    if (std::find(std::begin(kStopSignals), std::end(kStopSignals), signal) == std::end(kStopSignals) &&
        sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 &&
        now.sa_handler == SIG_DFL)
      sigaction(signal, &ending, nullptr);
  }
}

} // namespace orvane
