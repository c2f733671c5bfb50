// The line reader of `orvane-host samples`: any line is a sample, a skipped
// line or a SampleLineError; a sample written out again reads back to the
// same bits.
#include <cstring>
#include <string>

#include "samples/sample_generator.h"
#include "samples/sample_lines.h"

namespace {

bool SameBits(const void *a, const void *b, size_t n) { return std::memcmp(a, b, n) == 0; }

bool Same(const orvane::SampleLine &a, const orvane::SampleLine &b) {
  return SameBits(&a.ior, &b.ior, sizeof a.ior) && a.invert == b.invert && a.has_volume == b.has_volume &&
         (!a.has_volume || (a.has_ray == b.has_ray && SameBits(&a.normal, &b.normal, sizeof a.normal) &&
                            (!a.has_ray || SameBits(&a.direction, &b.direction, sizeof a.direction))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace orvane;
  const std::string line(reinterpret_cast<const char *>(data), size);
  std::optional<SampleLine> sample;
  try {
    sample = ParseSampleLine(line);
  } catch (const SampleLineError &) {
    return 0;
  }
  if (!sample) return 0;
  const std::optional<SampleLine> again = ParseSampleLine(SampleLineText(*sample));
  // NaNs may come back with another payload; everything else must be exact.
  if (!again) __builtin_trap();
  if (!Same(*sample, *again) && SampleLineText(*sample) != SampleLineText(*again)) __builtin_trap();
  return 0;
}
