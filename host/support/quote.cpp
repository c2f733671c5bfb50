#include "support/quote.h"

#include "support/format.h"
#include "support/utf8.h"

namespace orvane {

namespace {

// Where the first characters characters of text end: a byte that starts no
// valid sequence counts as one, as Escaped shows it.
size_t EndOfCharacters(const std::string &text, size_t characters) {
  size_t end = 0;
  for (size_t counted = 0; end < text.size() && counted < characters; ++counted) {
    const size_t length = Utf8SequenceLength(text, end);
    end += length > 0 ? length : 1;
  }
  return end;
}

void AppendEscape(std::string &out, unsigned char byte) {
  switch (byte) {
  case '\n': out += "\\n"; return;
  case '\r': out += "\\r"; return;
  case '\t': out += "\\t"; return;
  default: out += Formatted("\\x%02X", byte);
  }
}

} // namespace

std::string Cut(const std::string &text, size_t characters) {
  const size_t end = EndOfCharacters(text, characters);
  if (end >= text.size()) return text;
  return text.substr(0, end) + kCutMark;
}

std::string Abbreviate(const std::string &text) { return Cut(text, kQuotedLength); }

std::string Quote(const std::string &text) { return "'" + Escaped(Abbreviate(text)) + "'"; }

std::string Escaped(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    const size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(text, i);
    if (length == 0 || IsControlCharacter(text, i, length)) {
      // One byte at a time, so that a cut sequence shows each of its bytes.
      AppendEscape(out, byte);
      ++i;
      continue;
    }
    out.append(text, i, length);
    i += length;
  }
  return out;
}

std::string ModuleText(const std::string &text) {
  const std::string shown = Abbreviate(text);
  return Escaped(shown) + (shown == text ? "" : "(" + std::to_string(text.size()) + " bytes)");
}

} // namespace orvane
