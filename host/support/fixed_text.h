// Text made in a buffer of fixed size: cut to fit, always ended with '\0'.
// It allocates nothing and takes no lock, for a signal handler to call.
#ifndef ORVANE_HOST_SUPPORT_FIXED_TEXT_H
#define ORVANE_HOST_SUPPORT_FIXED_TEXT_H

#include <cstddef>

namespace orvane {

class FixedText {
public:
  // Into buffer, at most size - 1 characters and a '\0'; nothing when size
  // is 0.
  FixedText(char *buffer, size_t size) : buffer_(buffer), size_(size) {
    if (size_ > 0) buffer_[0] = '\0';
  }
  // Appends text, as much as fits.
  void Append(const char *text) {
    while (*text != '\0' && length_ + 1 < size_) buffer_[length_++] = *text++;
    if (size_ > 0) buffer_[length_] = '\0';
  }
  // Counts as written the characters a writer put at end(), within room().
  void Wrote(size_t characters) {
    const size_t most = room() > 0 ? room() - 1 : 0;
    length_ += characters < most ? characters : most;
  }
  // Where more text goes, and how much room there is for it and its '\0'.
  char *end() const { return buffer_ + length_; }
  size_t room() const { return size_ - length_; }
  // Takes back what was appended after length characters.
  void CutTo(size_t length) {
    if (length < length_) buffer_[length_ = length] = '\0';
  }
  size_t length() const { return length_; }

private:
  char *buffer_;
  size_t size_;
  size_t length_ = 0;
};

} // namespace orvane

#endif
