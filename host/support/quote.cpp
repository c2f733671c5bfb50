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

// Whether the character of length bytes at text[i] is a C1 control, U+0080
// to U+009F, which terminals obey as they obey ESC.
bool IsC1Control(const std::string &text, size_t i, size_t length) {
  return length == 2 && static_cast<unsigned char>(text[i]) == 0xC2 &&
         static_cast<unsigned char>(text[i + 1]) < 0xA0;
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
    if (byte < 0x20 || byte == 0x7F || length == 0 || IsC1Control(text, i, length)) {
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
