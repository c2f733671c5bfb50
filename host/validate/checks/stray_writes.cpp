#include "validate/checks/stray_writes.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "validate/checks/failing_sample_keeper.h"

namespace orvane {

namespace {

struct Kept {
  StrayWrite stray;
  SampleLine as_run;
};

std::mutex kept_mutex;
std::optional<Kept> kept; // guarded by kept_mutex
// Whether a write is kept: a module that writes on every call, on every
// thread, takes the lock once, not once a call.
std::atomic<bool> any_kept{false};

} // namespace

void KeepStrayWrite(const StrayWrite &stray, const SampleLine &as_run) {
  if (any_kept.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::mutex> lock(kept_mutex);
  if (!kept) kept = Kept{stray, as_run};
  any_kept.store(true, std::memory_order_release);
}

Verdict TakeStrayWrite() {
  std::optional<Kept> taken;
  {
    const std::lock_guard<std::mutex> lock(kept_mutex);
    taken.swap(kept);
    any_kept.store(false, std::memory_order_release);
  }
  if (!taken) return std::nullopt;
  const std::string expected =
                        "Output to leave the records it is handed as they were and write only its colour",
                    seen = "it " + StrayWriteText(taken->stray);
  KeepFailingSample(taken->as_run, expected, seen);
  return Expected(expected, seen + ", for the samples line '" + SampleLineText(taken->as_run) + "'");
}

} // namespace orvane
