#include "support/quote.h"

#include "support/format.h"
#include "support/utf8.h"

namespace orvane {

namespace {

// The start of the character at or before i.
size_t CharacterStart(const std::string &text, size_t i) {
  // Continuation bytes are 10xxxxxx.
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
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

std::string Abbreviate(const std::string &text) { return CutAt(text, kQuotedLength); }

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
  // The first kQuotedLength characters, escaped.
  size_t end = 0;
  for (size_t characters = 0; end < text.size() && characters < kQuotedLength; ++characters) {
    const size_t length = Utf8SequenceLength(text, end);
    end += length > 0 ? length : 1;
  }
  if (end >= text.size()) return Escaped(text);
  return Escaped(text.substr(0, end)) + kCutMark + "(" + std::to_string(text.size()) + " bytes)";
}

std::string CutAt(const std::string &text, size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, CharacterStart(text, limit)) + kCutMark;
}

} // namespace orvane
