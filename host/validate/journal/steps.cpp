#include "validate/journal/steps.h"

#include <cstring>

#include "support/fixed_text.h"

namespace orvane {

namespace {

constexpr char kAfter[] = "the check's own calls after ";

// The most characters of a step as a line says it: its words, what comes
// before them, and the samples line.
constexpr size_t kStepTextBytes = 512;

// Copies text into a slot's words, cut to fit.
void CopyWords(char (&words)[sizeof StepSlot::what], const char *text) {
  size_t i = 0;
  for (; text[i] != '\0' && i + 1 < sizeof words; ++i) words[i] = text[i];
  words[i] = '\0';
}

// A slot's step as it stood, read while its thread may still write it.
struct StepCopy {
  bool in_call = false;
  bool has_sample = false;
  char what[sizeof StepSlot::what + 1] = "";
  SampleLine sample;
};

// The slot's step, or false when it has none or it was being written.
bool Read(const StepSlot &slot, StepCopy &copy) {
  const uint32_t before = slot.serial.load(std::memory_order_acquire);
  if (before == 0 || before % 2 != 0) return false;
  copy.in_call = slot.in_call;
  copy.has_sample = slot.has_sample;
  std::memcpy(copy.what, slot.what, sizeof slot.what);
  copy.what[sizeof slot.what] = '\0';
  copy.sample = slot.sample;
  // Unchanged while it was read: the validator reads a page whose writers
  // have all ended, and a crash report one whose other threads may still
  // write theirs.
  return slot.serial.load(std::memory_order_acquire) == before && copy.what[0] != '\0';
}

// The step a crash or hang came in (see StepText).
bool Chosen(const StepBoard &board, StepCopy &copy) {
  const int crashed = board.crashed.load(std::memory_order_acquire);
  if (crashed >= 0 && crashed < kStepSlots && Read(board.slots[crashed], copy)) return true;
  for (const StepSlot &slot : board.slots)
    if (Read(slot, copy) && copy.in_call) return true;
  return Read(board.slots[0], copy);
}

} // namespace

void LeaveOn(StepSlot &slot, const char *what, bool in_call, const SampleLine *sample) {
  slot.serial.fetch_add(1, std::memory_order_acq_rel);
  CopyWords(slot.what, what);
  slot.in_call = in_call;
  slot.has_sample = sample != nullptr;
  if (sample != nullptr) slot.sample = *sample;
  slot.serial.fetch_add(1, std::memory_order_release);
}

void Clear(StepBoard &board) {
  for (StepSlot &slot : board.slots) slot.serial.store(0, std::memory_order_release);
  board.crashed.store(-1, std::memory_order_release);
}

size_t WriteStep(const StepBoard &board, char *buffer, size_t size) {
  FixedText text(buffer, size);
  StepCopy step;
  if (!Chosen(board, step)) return 0;
  if (!step.in_call) text.Append(kAfter);
  text.Append(step.what);
  if (!step.has_sample) return text.length();
  text.Append(" the samples line '");
  text.Wrote(WriteSampleLine(step.sample, text.end(), text.room()));
  text.Append("'");
  return text.length();
}

std::string StepText(const StepBoard &board) {
  char text[kStepTextBytes];
  return std::string(text, WriteStep(board, text, sizeof text));
}

} // namespace orvane
