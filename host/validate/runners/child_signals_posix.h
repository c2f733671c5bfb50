// What a check's process apart on Linux notes of the signals that end it,
// so that the validator can tell what came from outside from the module's
// own faults, and the journal can name the thread that crashed.
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_CHILD_SIGNALS_POSIX_H
#define ORVANE_HOST_VALIDATE_RUNNERS_CHILD_SIGNALS_POSIX_H

#include <atomic>

namespace orvane {

// A signal that another process sent the check's process, and which
// process sent it: it ends the process as it would have, but it is no
// crash of the module. On the page the process shares with the validator.
struct OutsideSignal {
  std::atomic<int> signal{0};
  std::atomic<int> sender{0};
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler writes the note's atomics");

// Watches the signals that end a process and that processor faults never
// raise, where they still have their default action, noting the one
// another process sends on note: an ignored signal stays ignored. Those
// that faults raise keep their defaults, which the sanitizers' handlers
// replace. Under ThreadSanitizer, which runs a caught signal's handler only
// when the thread next calls into its runtime, nothing is watched.
void NoteSignalsFromOutside(OutsideSignal &note);

// Lets the journal name the thread a fault of the process came on; under
// the sanitizers their own handlers stay alone.
void NoteCrashes();

} // namespace orvane

#endif
