#include "validate/run/progress_line.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>

#include "support/quote.h"
#include "support/terminal_width.h"

namespace orvane {

namespace {

// The columns of its row a status line leaves free: room for the "^C" a
// terminal echoes after it, and one more, so that neither wraps the row.
constexpr size_t kMarginColumns = 4;
// Below this many columns a status line would say too little to show.
constexpr size_t kLeastColumns = 8;

// The characters of UTF-8 text, each taken as one column.
size_t Columns(const std::string &text) {
  size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// The first columns characters of text, at a character's start.
std::string FirstColumns(const std::string &text, size_t columns) {
  size_t at = 0;
  for (size_t seen = 0; at < text.size(); ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == columns) break;
  return text.substr(0, at);
}

int DescriptorOf(std::FILE *stream) {
#ifdef _WIN32
  return _fileno(stream);
#else
  return fileno(stream);
#endif
}

// Whether this process runs in the foreground of the terminal behind
// descriptor: a job sent to the background of a shell keeps to its lines,
// so that no status line is drawn over what the user types meanwhile.
bool InForeground(int descriptor) {
#ifdef _WIN32
  (void)descriptor;
  return true;
#else
  return tcgetpgrp(descriptor) == getpgrp();
#endif
}

// Writes to out what write writes, at once. A status line is no line of the run: a write
// of it that fails (cut short by the Ctrl-C that stops the run) leaves the
// stream's error as it was, so that only a failed check line fails the run,
// as a broken terminal fails the next one.
template <typename Write> void WriteAtOnce(std::FILE *out, Write write) {
  const bool failed_before = std::ferror(out) != 0;
  write();
  std::fflush(out);
  if (!failed_before) std::clearerr(out);
}

// The status line of check, number of total, cut with "..." to at most
// columns characters; "" where too few columns are left for it.
std::string StatusLineText(const Check &check, size_t number, size_t total, size_t columns) {
  if (columns < kLeastColumns) return "";
  const std::string text =
      "RUN " + std::to_string(number) + "/" + std::to_string(total) + " " + check.id + ": " + check.title;
  if (Columns(text) <= columns) return text;
  const size_t mark = Columns(kCutMark);
  return FirstColumns(text, columns - mark) + kCutMark;
}

} // namespace

ProgressLine::ProgressLine(std::FILE *out, bool shown) : out_(out), shown_(shown) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(const Check &check, size_t number, size_t total) {
  if (!shown_) return;
  Clear();
  if (!InForeground(DescriptorOf(out_))) return;
  const size_t width = TerminalColumns(DescriptorOf(out_));
  const std::string text =
      StatusLineText(check, number, total, width > kMarginColumns ? width - kMarginColumns : 0);
  if (text.empty()) return;
  WriteAtOnce(out_, [&] { std::fputs(text.c_str(), out_); });
  columns_ = Columns(text);
}

void ProgressLine::EraseEcho() {
  if (!shown_) return;
  Clear();
  WriteAtOnce(out_, [this] { std::fputs("\r  \r", out_); });
}

void ProgressLine::Clear() {
  if (columns_ == 0) return;
  // Over the line and the two columns of an echoed "^C", within the margin;
  // with nothing to allocate, since the destructor calls it.
  WriteAtOnce(out_, [this] {
    std::fputc('\r', out_);
    for (size_t i = 0; i < columns_ + 2; ++i) std::fputc(' ', out_);
    std::fputc('\r', out_);
  });
  columns_ = 0;
}

} // namespace orvane
