#include "cli/help_text.h"

#include <algorithm>

namespace orvane {

namespace {

// Where a table's texts start, and the widest term that fits before them.
constexpr size_t kTextColumn = 24;
constexpr size_t kTermIndent = 2;

std::vector<std::string> Words(const std::string &text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    const size_t space = text.find(' ', start);
    const size_t end = space == std::string::npos ? text.size() : space;
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The words of text in lines that start at column indent; the first line
// starts at column first instead, after what the caller has written.
std::string Wrapped(const std::string &text, size_t indent, size_t first) {
  std::string out;
  size_t column = first;
  bool line_empty = true;
  for (const std::string &word : Words(text)) {
    if (!line_empty && column + 1 + word.size() > kHelpWidth) {
      out += '\n';
      column = 0;
      line_empty = true;
    }
    if (line_empty) {
      out.append(indent - std::min(indent, column), ' ');
      column = std::max(column, indent);
    } else {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_empty = false;
  }
  return out + '\n';
}

} // namespace

std::string HelpParagraph(const std::string &text) { return Wrapped(text, 0, 0); }

std::string HelpHanging(const std::string &lead, const std::string &text) {
  return lead + " " + Wrapped(text, lead.size() + 1, lead.size() + 1);
}

std::string HelpTable(const std::vector<HelpEntry> &entries) {
  std::string out;
  for (const HelpEntry &entry : entries) {
    const std::string term = std::string(kTermIndent, ' ') + entry.term;
    out += term;
    if (term.size() + 2 > kTextColumn) {
      out += '\n';
      out += Wrapped(entry.text, kTextColumn, 0);
    } else {
      out += Wrapped(entry.text, kTextColumn, term.size());
    }
  }
  return out;
}

} // namespace orvane
