// The layout of orvane-host's help: paragraphs and tables of terms, wrapped
// at 80 columns as a terminal shows them.
#ifndef ORVANE_HOST_CLI_HELP_TEXT_H
#define ORVANE_HOST_CLI_HELP_TEXT_H

#include <string>
#include <vector>

namespace orvane {

// The width every line of help fits in.
constexpr size_t kHelpWidth = 80;

// A term ("--ior X", "info") and what it is.
struct HelpEntry {
  std::string term;
  std::string text;
};

// The text broken at spaces into lines of at most kHelpWidth columns, from
// the first column; a word longer than a line stands alone.
std::string HelpParagraph(const std::string &text);

// lead, then text wrapped in lines that start below its first word
// ("Usage: orvane-host sample" and what the command takes).
std::string HelpHanging(const std::string &lead, const std::string &text);

// One entry a line or more: the term indented by two, its text wrapped in a
// column of its own beside it, or below it when the term is too wide.
std::string HelpTable(const std::vector<HelpEntry> &entries);

} // namespace orvane

#endif
