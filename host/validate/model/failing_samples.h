// The samples a check found failing, as the file --save-failures writes
// holds them: the samples line that repeats each, and what was expected and
// what was seen there. A check keeps the first of them up to a bound, and
// counts the rest, so that a module that fails every sample of a run at the
// largest sizes costs a few hundred kilobytes, not a file of gigabytes.
#ifndef ORVANE_HOST_VALIDATE_MODEL_FAILING_SAMPLES_H
#define ORVANE_HOST_VALIDATE_MODEL_FAILING_SAMPLES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct FailingSample {
  std::string line; // as `orvane-host samples` reads it, with the index and invert the check used
  std::string why;  // "expected the reference grey 0.9467456, saw 0.053254426, …"; one line
};

// The most failing samples a check keeps, and the most bytes their lines
// and texts may take together.
inline constexpr size_t kMostFailingSamples = 1000;
inline constexpr size_t kMostFailingSampleBytes = 512u << 10;

struct FailingSamples {
  std::vector<FailingSample> kept; // the first ones found, each once
  uint64_t more = 0;               // the failures found once the bound was reached
};

} // namespace orvane

#endif
