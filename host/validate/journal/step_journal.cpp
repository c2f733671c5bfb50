#include "validate/journal/step_journal.h"

#include <atomic>

namespace orvane {

namespace {

// The sink the journal keeps to, or null.
std::atomic<StepSink *> kept_sink{nullptr};
static_assert(std::atomic<StepSink *>::is_always_lock_free, "a crash handler reads it");
// The slot of the calling thread: the check's own thread's unless it is a
// thread the check started (ThreadSteps); -1 for one beyond the slots.
thread_local int this_slot = 0;

} // namespace

void StepSink::Crashed() {
  int none = -1;
  if (this_slot >= 0) board().crashed.compare_exchange_strong(none, this_slot);
}

size_t StepSink::WriteNote(char *buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  return 0;
}

void StepSink::EndAtTrappedCall(const TrappedCall &) {}

KeptSteps::KeptSteps(StepSink &sink) { kept_sink.store(&sink); }

KeptSteps::~KeptSteps() { kept_sink.store(nullptr); }

void LeaveStep(const char *what, bool in_call, const SampleLine *sample) {
  const int slot = this_slot;
  StepSink *const sink = kept_sink.load(std::memory_order_acquire);
  if (slot >= 0 && sink != nullptr) LeaveOn(sink->board().slots[slot], what, in_call, sample);
}

ThreadSteps::ThreadSteps(int index) { this_slot = index >= 0 && index + 1 < kStepSlots ? index + 1 : -1; }

ThreadSteps::~ThreadSteps() {
  LeaveStep("", false);
  this_slot = -1;
}

void StepsCrashed() {
  if (StepSink *const sink = kept_sink.load()) sink->Crashed();
}

void EndAtTrappedCall(const TrappedCall &call) {
  if (StepSink *const sink = kept_sink.load()) sink->EndAtTrappedCall(call);
}

size_t WriteCheckUnderWay(char *buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  StepSink *const sink = kept_sink.load();
  if (sink == nullptr) return 0;
  sink->Crashed();
  return sink->WriteNote(buffer, size);
}

} // namespace orvane
