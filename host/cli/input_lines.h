// The lines of standard input, or of another descriptor, read in blocks with
// the system's own read.
// Before it waits for more input, the reader says so, so that a command can
// first send out what it has answered: a program that drives the host line
// by line sees each answer before it writes the next line, and a file of
// millions of lines is still read and answered in blocks.
#ifndef ORVANE_HOST_CLI_INPUT_LINES_H
#define ORVANE_HOST_CLI_INPUT_LINES_H

#include <cstddef>
#include <functional>
#include <string>

namespace orvane {

enum class LineRead { Line, End, TooLong };

class InputLines {
public:
  // before_waiting runs whenever the input has nothing more buffered and the
  // reader is about to wait for the system; the lines are those of the
  // descriptor, which the reader neither opens nor closes.
  explicit InputLines(std::function<void()> before_waiting, int descriptor = 0)
      : before_waiting_(std::move(before_waiting)), descriptor_(descriptor) {}

  // The next line, without its end (LF, or CR LF), into line; no more than
  // limit bytes of it are read. A last line without an end is a line too.
  LineRead Next(std::string &line, size_t limit);
  // The error of the read that failed, or 0.
  int error() const { return error_; }

private:
  bool Fill(); // false at the end of the input or an error

  std::function<void()> before_waiting_;
  int descriptor_;
  char buffer_[65536];
  size_t begin_ = 0, end_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

} // namespace orvane

#endif
