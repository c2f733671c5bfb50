// How the host quotes what a user or a file gave it in a one-line error: in
// single quotes, and no more than about 60 characters of it, so that one bad
// token of a megabyte makes a line a reader can still read.
#ifndef ORVANE_HOST_SUPPORT_QUOTE_H
#define ORVANE_HOST_SUPPORT_QUOTE_H

#include <string>

namespace orvane {

constexpr size_t kQuotedLength = 60;

// text cut to kQuotedLength bytes, at a UTF-8 character's start, with "..."
// after it when it was cut.
std::string Abbreviate(const std::string &text);

// 'text', abbreviated.
std::string Quote(const std::string &text);

} // namespace orvane

#endif
