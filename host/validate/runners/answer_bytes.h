// What the result pipe of a check's process held, kept within a bound while
// the validator waits for a whole frame.
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_ANSWER_BYTES_H
#define ORVANE_HOST_VALIDATE_RUNNERS_ANSWER_BYTES_H

#include <cstddef>
#include <string>

namespace orvane {

// The most one read of a check's pipe takes.
inline constexpr size_t kPipeReadBytes = 65536;

// The pipe's last bytes, up to a bound, so that a module that floods it
// cannot grow the validator while no frame is whole.
class AnswerBytes {
public:
  // Takes the memory for what is kept at once, with a read's more.
  void Reserve();
  void Append(const char *bytes, size_t size);
  const std::string &bytes() const { return bytes_; }

private:
  std::string bytes_;
};

} // namespace orvane

#endif
