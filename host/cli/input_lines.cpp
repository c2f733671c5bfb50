/*
 * Splits the bytes of a descriptor into lines: Next takes them from the span between begin_ and
 * end_, and Fill loads a new block only once that span is empty.
 */
#include "cli/input_lines.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace orvane {

bool InputLines::Fill() {
  if (ended_) return false;
  before_waiting_();
  while (true) {
#ifdef _WIN32
    const int n = _read(descriptor_, buffer_, static_cast<unsigned>(sizeof buffer_));
#else
    const ssize_t n = read(descriptor_, buffer_, sizeof buffer_);
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      if (n < 0) error_ = errno;
      return false;
    }
    begin_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }
}

LineRead InputLines::Next(std::string &line, size_t limit) {
  line.clear();
  while (true) {
    if (begin_ == end_ && !Fill()) return line.empty() ? LineRead::End : LineRead::Line;
    const char *start = buffer_ + begin_;
    const void *newline = std::memchr(start, '\n', end_ - begin_);
    const size_t length =
        newline != nullptr ? static_cast<size_t>(static_cast<const char *>(newline) - start) : end_ - begin_;
    // The carriage return counts here: with limit 4, "abcd\r\n" gives length 5 and TooLong, before
    // begin_ moves past it.
    if (line.size() + length > limit) return LineRead::TooLong;
    line.append(start, length);
    begin_ += length;
    if (newline != nullptr) {
      ++begin_;
      // Checked on the whole line, as the CR may have ended the block before.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return LineRead::Line;
    }
  }
}

} // namespace orvane
