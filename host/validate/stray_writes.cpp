/*
 * Hands a stray write from the code that reports it to the code that judges the check, through one
 * mutex-guarded slot that each take empties.
 */
#include "validate/stray_writes.h"

#include <mutex>
#include <optional>

namespace orvane {

namespace {

struct Kept {
  StrayWrite stray;
  SampleLine as_run;
};

std::mutex kept_mutex;
std::optional<Kept> kept; // guarded by kept_mutex

} // namespace

void KeepStrayWrite(const StrayWrite &stray, const SampleLine &as_run) {
  const std::lock_guard<std::mutex> lock(kept_mutex);
  // Later reports are dropped until the slot is taken, so the verdict names the earliest.
  if (!kept) kept = Kept{stray, as_run};
}

Verdict TakeStrayWrite() {
  std::optional<Kept> taken;
  {
    const std::lock_guard<std::mutex> lock(kept_mutex);
    // Swapping with an empty optional clears the slot under the lock; the message is then built
    // without holding it.
    taken.swap(kept);
  }
  if (!taken) return std::nullopt;
  return Expected("Output to leave the records it is handed as they were and write only its colour",
                  "it " + StrayWriteText(taken->stray) + ", for the samples line '" +
                      SampleLineText(taken->as_run) + "'");
}

} // namespace orvane
