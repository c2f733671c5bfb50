#include "validate/runners/answer_bytes.h"

namespace orvane {

namespace {

// The most of the result pipe's bytes kept while no frame is whole.
constexpr size_t kMaxPipeBytes = 4u << 20;

} // namespace

void AnswerBytes::Reserve() { bytes_.reserve(kMaxPipeBytes + kPipeReadBytes); }

void AnswerBytes::Append(const char *bytes, size_t size) {
  bytes_.append(bytes, size);
  // Past the bound, the older bytes go, and half the bound stays.
  if (bytes_.size() > kMaxPipeBytes) bytes_.erase(0, bytes_.size() - kMaxPipeBytes / 2);
}

} // namespace orvane
