// What a check's process printed, as its runner hands it back: the first
// bytes of it, up to a bound, and how much there was in all. The run loop
// shows it (run/printed_lines.h).
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_PRINTED_OUTPUT_H
#define ORVANE_HOST_VALIDATE_RUNNERS_PRINTED_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane {

class PrintedOutput {
public:
  // Takes the memory for what is kept at once.
  void Reserve();
  void Append(const char *bytes, size_t size);
  // The first bytes printed, as many as are kept: more than a line shows.
  const std::string &kept() const { return kept_; }
  // The bytes printed in all.
  uint64_t bytes() const { return bytes_; }
  // The lines printed in all, a last one without its line break counted.
  uint64_t lines() const { return lines_ + (in_line_ ? 1 : 0); }

private:
  std::string kept_;
  uint64_t bytes_ = 0, lines_ = 0;
  bool in_line_ = false; // the last byte was not a line break
};

} // namespace orvane

#endif
