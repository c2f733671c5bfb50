// How the host shows what a user, a file or a module gave it in a one-line
// error or report: its control characters escaped, and cut, so that one bad
// token of a megabyte makes a line a reader can still read.
//
// Every cut counts characters of the text as given, before it is escaped: a
// valid UTF-8 sequence is one character, and so is a byte that starts none
// (which Escaped shows as one \xNN). Characters, not bytes, so that a name
// in any script keeps as much of itself as an ASCII one; before escaping, so
// that no cut falls inside an escape, and whole sequences, so that none
// falls inside a character. What is shown stays within 4 bytes a character.
#ifndef ORVANE_HOST_SUPPORT_QUOTE_H
#define ORVANE_HOST_SUPPORT_QUOTE_H

#include <cstddef>
#include <string>

namespace orvane {

// How many characters of a text a line quotes.
constexpr size_t kQuotedLength = 60;
// What follows text that was cut, wherever the host cuts it.
constexpr const char *kCutMark = "...";

// The first characters characters of text, with kCutMark after them when
// there were more: the one way the host cuts a text.
std::string Cut(const std::string &text, size_t characters);

// text cut to kQuotedLength characters.
std::string Abbreviate(const std::string &text);

// 'text', abbreviated, its control characters escaped (see Escaped).
std::string Quote(const std::string &text);

// text with every control character, and every byte that starts no valid
// UTF-8 character, written as an escape: \n, \r, \t, else \xNN. What is
// left cannot break a line or steer a terminal. Backslashes stay as they are.
std::string Escaped(const std::string &text);

// Text a module handed the host (a name, a description, a string, a path),
// as a line may show it: abbreviated and escaped, with its whole length
// after the cut, as in "Fresnel...(1048576 bytes)".
std::string ModuleText(const std::string &text);

} // namespace orvane

#endif
