#include "validate/runners/printed_output.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

// The most of what a check's process printed that is kept: more than the
// lines shown can hold.
constexpr size_t kKeptPrintedBytes = 64u << 10;

} // namespace

void PrintedOutput::Reserve() { kept_.reserve(kKeptPrintedBytes); }

void PrintedOutput::Append(const char *bytes, size_t size) {
  if (size == 0) return;
  if (kept_.size() < kKeptPrintedBytes) kept_.append(bytes, std::min(size, kKeptPrintedBytes - kept_.size()));
  bytes_ += size;
  for (const char *at = bytes, *end = bytes + size;
       (at = static_cast<const char *>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) != nullptr;
       ++at)
    ++lines_;
  in_line_ = bytes[size - 1] != '\n';
}

} // namespace orvane
