/*
 * Shows the first lines of a check's kept output, then the totals if that was not all.
 */
#include "validate/run/printed_lines.h"

#include <cstddef>
#include <cstdint>

#include "support/quote.h"

namespace orvane {

namespace {

// The lines of a check's output shown, and the characters of each.
constexpr size_t kShownLines = 4;
constexpr size_t kShownLineCharacters = 120;

} // namespace

std::string PrintedLines(const PrintedOutput &printed) {
  const std::string &kept = printed.kept();
  std::string shown;
  size_t start = 0;
  for (size_t line = 0; line < kShownLines && start < kept.size(); ++line) {
    size_t end = kept.find('\n', start);
    // A last line without a line feed ends with the text; start then passes the size and the loop
    // stops.
    if (end == std::string::npos) end = kept.size();
    // Cut before escaping, so that no escape is split.
    shown += "    | " + Escaped(Cut(kept.substr(start, end - start), kShownLineCharacters)) + "\n";
    start = end + 1;
  }
  const uint64_t lines = printed.lines();
  if (lines > kShownLines || printed.bytes() > kept.size())
    shown += "    | (cut: " + std::to_string(lines) + " lines, " + std::to_string(printed.bytes()) +
             " bytes printed in all)\n";
  return shown;
}

} // namespace orvane
