// The journal of this process's steps: every call into the module a check
// makes, from every thread, leaves its step before it is made, on the board
// of the sink the journal keeps to; a crash of the process is told to the
// sink on the thread that crashed. One sink at a time, one for each way a
// check runs:
// - a check's process apart on Linux keeps to the page it shares with the
//   validator, which reads the step once the process has ended;
// - a check run in the validator's own process keeps a board for the
//   crash report's note ("at check ID, during …");
// - a check's process on Windows keeps a board it sends on its result pipe,
//   framed, as it crashes.
// With no sink, steps go nowhere.
#ifndef ORVANE_HOST_VALIDATE_JOURNAL_STEP_JOURNAL_H
#define ORVANE_HOST_VALIDATE_JOURNAL_STEP_JOURNAL_H

#include <cstddef>

#include "samples/sample_lines.h"
#include "support/filtered_thread.h"
#include "validate/journal/steps.h"

namespace orvane {

// Where the journal leaves steps, and what becomes of them at a crash.
class StepSink {
public:
  virtual ~StepSink() = default;
  // The board the steps are left on.
  virtual StepBoard &board() = 0;
  // The process crashed on the calling thread. Called from a signal handler
  // or an exception filter; this one, which notes on the board that the
  // calling thread crashed, allocates nothing and takes no lock.
  virtual void Crashed();
  // What a crash report of this process says of the check under way, into
  // buffer as WriteStep writes; by default nothing. Called where Crashed
  // is, after it.
  virtual size_t WriteNote(char *buffer, size_t size);
  // The filter trapped call on the check's filtered thread
  // (support/filtered_thread.h), which stays in it holding whatever it
  // held, the heap's locks among them. A sink whose process is the check's
  // own keeps the call for the validator, which names it at the step the
  // board holds, and ends the process there, allocating nothing and taking
  // no lock. This one, for a process that must go on, does nothing.
  virtual void EndAtTrappedCall(const TrappedCall &call);
};

// While it lives, the journal keeps to sink; then to none.
class KeptSteps {
public:
  explicit KeptSteps(StepSink &sink);
  ~KeptSteps();
  KeptSteps(const KeptSteps &) = delete;
  KeptSteps &operator=(const KeptSteps &) = delete;
};

// Leaves the calling thread's step: a call into the module about to be made
// (in_call), or the check's own calls after one. What the checks and their
// context call.
void LeaveStep(const char *what, bool in_call, const SampleLine *sample = nullptr);

// The steps of one thread a check starts, on slot 1 + index, for as long as
// it lives; the slot is empty again when it goes.
class ThreadSteps {
public:
  explicit ThreadSteps(int index);
  ~ThreadSteps();
  ThreadSteps(const ThreadSteps &) = delete;
  ThreadSteps &operator=(const ThreadSteps &) = delete;
};

// Tells the sink that the process crashed on the calling thread (Crashed);
// for the handler that caught the crash. It allocates nothing and takes no
// lock.
void StepsCrashed();

// Ends the check's process at a call the filter trapped on its filtered
// thread, through the sink (StepSink::EndAtTrappedCall). It allocates
// nothing and takes no lock; it returns only where no sink ends its process.
void EndAtTrappedCall(const TrappedCall &call);

// The note of a crash report of this process: tells the sink of the crash
// and writes its note ("at check finite-output, during Output of the
// samples line '1.6 0 none'") into buffer, at most size - 1 characters and
// a '\0'; "" when no sink writes one. It allocates nothing and takes no
// lock, for a signal handler to call.
size_t WriteCheckUnderWay(char *buffer, size_t size);

} // namespace orvane

#endif
