/*
 * Reads and writes UTF-8 through the bit patterns of its bytes, with no shared state.
 * Utf8SequenceLength does the validating, and IsControlCharacter relies on the length it answers.
 */
#include "support/utf8.h"

namespace orvane {

size_t Utf8SequenceLength(const std::string &text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  size_t length;
  unsigned min;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    length = 2;
    min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    length = 3;
    min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    length = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  // Tested before the loop, so that text[i + k] stays inside the text.
  if (i + length > text.size()) return 0;
  // Drops the length marker from the lead byte: E2 82 AC starts as 2, then becomes 0x82, then
  // 0x20AC.
  unsigned code = c & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char d = static_cast<unsigned char>(text[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    code = (code << 6) | (d & 0x3F);
  }
  // min is the smallest code that needs this length, so C0 80, decoding to 0, is refused as
  // overlong.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsControlCharacter(const std::string &text, size_t i, size_t length) {
  const unsigned char byte = static_cast<unsigned char>(text[i]);
  if (length == 1) return byte < 0x20 || byte == 0x7F;
  // In a valid sequence the second byte is at least 0x80, so only the upper bound is tested.
  return length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
}

void AppendUtf8(std::string &out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

int32_t CharacterCount(const std::string &text) {
  int32_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

} // namespace orvane
