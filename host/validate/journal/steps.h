// The steps of a check: each call into the module, made from any of the
// check's threads, and the check's own calls after one, kept on a board so
// that a crash or a hang can be named at the step it came in. Where a
// process's checks leave their steps is the journal's (step_journal.h).
#ifndef ORVANE_HOST_VALIDATE_JOURNAL_STEPS_H
#define ORVANE_HOST_VALIDATE_JOURNAL_STEPS_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "samples/sample_lines.h"
#include "support/thread_group.h"

namespace orvane {

// One thread's step: plain data its thread writes, and a reader copies once
// the writer has ended, or from the thread itself as it crashes.
struct alignas(64) StepSlot {
  std::atomic<uint32_t> serial{0}; // odd while a step is being written; 0: no step yet
  bool in_call = false;            // the step is a call into the module under way
  bool has_sample = false;         // a sample follows the words
  char what[150] = "";             // the step in words: "Output of"
  SampleLine sample;               // as run: with the index and invert the node held
};
// The check's own thread, and one slot for each thread it starts, up to as
// many threads as a check may start; a thread beyond them leaves no step.
inline constexpr int kStepSlots = 1 + kMostThreads;
struct StepBoard {
  StepSlot slots[kStepSlots];
  // The slot of the thread that crashed, where the crash was seen on it
  // (StepSink::Crashed); -1 when it was not.
  std::atomic<int> crashed{-1};
};

// The steps in which the module is loaded and started: a check's process
// that crashes, hangs or ends in one of them shows the module unavailable.
inline constexpr const char *kLoadStep = "the module's load";
inline constexpr const char *kStartStep = "the module's start (system init, message 1, start)";
// A node's end: FreeRender of a render under way, then the destructor.
inline constexpr const char *kNodeEndStep = "the node's destructor";
// Whether a step, as StepText gives it, is the module's load or start.
inline bool IsStartupStep(const std::string &step) { return step == kLoadStep || step == kStartStep; }

// Leaves a step on the slot, its serial odd while it is being written.
void LeaveOn(StepSlot &slot, const char *what, bool in_call, const SampleLine *sample);
// Empties every slot of the board, for a check to come.
void Clear(StepBoard &board);

// The step a crash or a hang came in, as a line says it ("Output of the
// samples line '1.6 0 none'"): the crashed thread's, where it is known; else
// the first thread's in a call into the module, the check's own thread
// first; else the check's own thread's. "" when there is none, or it was
// being written.
std::string StepText(const StepBoard &board);
// The same into buffer, cut to size - 1 characters and ended with '\0';
// answers the characters written. It allocates nothing and takes no lock,
// for a signal handler or an exception filter to call.
size_t WriteStep(const StepBoard &board, char *buffer, size_t size);

} // namespace orvane

#endif
