#include "validate/checks/failing_sample_keeper.h"

#include <mutex>
#include <set>
#include <utility>

#include "support/quote.h"

namespace orvane {

namespace {

std::mutex keeper_mutex;
// Guarded by keeper_mutex: what is kept, its bytes, and each sample with its
// text, to keep it once.
FailingSamples kept_samples;
size_t kept_bytes = 0;
std::set<std::pair<std::string, std::string>> kept_pairs;

} // namespace

void KeepFailingSample(const SampleLine &as_run, const std::string &expected, const std::string &seen) {
  // One line each, whatever the texts hold.
  FailingSample sample{SampleLineText(as_run), Escaped("expected " + expected + ", saw " + seen)};
  const std::lock_guard<std::mutex> lock(keeper_mutex);
  if (kept_pairs.count({sample.line, sample.why}) != 0) return;
  const size_t bytes = sample.line.size() + sample.why.size();
  if (kept_samples.kept.size() >= kMostFailingSamples || kept_bytes + bytes > kMostFailingSampleBytes) {
    ++kept_samples.more;
    return;
  }
  kept_bytes += bytes;
  kept_pairs.emplace(sample.line, sample.why);
  kept_samples.kept.push_back(std::move(sample));
}

void CountFailingSample() {
  const std::lock_guard<std::mutex> lock(keeper_mutex);
  ++kept_samples.more;
}

FailingSamples TakeFailingSamples() {
  const std::lock_guard<std::mutex> lock(keeper_mutex);
  FailingSamples taken = std::move(kept_samples);
  kept_samples = FailingSamples();
  kept_bytes = 0;
  kept_pairs.clear();
  return taken;
}

} // namespace orvane
