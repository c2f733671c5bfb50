// How the host quotes what a user or a file gave it in a one-line error: in
// single quotes, and no more than about 60 characters of it, so that one bad
// token of a megabyte makes a line a reader can still read.
#ifndef ORVANE_HOST_SUPPORT_QUOTE_H
#define ORVANE_HOST_SUPPORT_QUOTE_H

#include <string>

namespace orvane {

constexpr size_t kQuotedLength = 60;
// What follows text that was cut, wherever the host cuts it.
constexpr const char *kCutMark = "...";

// text cut to kQuotedLength bytes (CutAt).
std::string Abbreviate(const std::string &text);

// 'text', abbreviated, its control characters escaped (see Escaped).
std::string Quote(const std::string &text);

// text with every control character, and every byte that starts no valid
// UTF-8 character, written as an escape: \n, \r, \t, else \xNN. What is
// left cannot break a line or steer a terminal. Backslashes stay as they are.
std::string Escaped(const std::string &text);

// Text a module handed the host (a name, a description, a string, a path),
// as a line may show it: escaped, and cut after kQuotedLength characters with
// kCutMark and its whole length, as in "Fresnel...(1048576 bytes)".
std::string ModuleText(const std::string &text);

// At most limit bytes of text, cut at a UTF-8 character's start, with kCutMark
// after it when it was cut.
std::string CutAt(const std::string &text, size_t limit);

} // namespace orvane

#endif
