// UTF-8 text: checking, counting and encoding characters.
#ifndef ORVANE_HOST_SUPPORT_UTF8_H
#define ORVANE_HOST_SUPPORT_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane {

// The length of the valid UTF-8 sequence at text[i], or 0 if there is none
// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF,
// or a sequence cut off by the end of the text).
size_t Utf8SequenceLength(const std::string &text, size_t i);

// Whether the character of length bytes at text[i], a valid sequence, is a
// control character: a C0 control, DEL, or a C1 control (U+0080 to U+009F),
// which terminals obey as they obey ESC.
bool IsControlCharacter(const std::string &text, size_t i, size_t length);

// Appends the code point, below U+10000, as UTF-8.
void AppendUtf8(std::string &out, unsigned code);

// The number of characters in UTF-8 text: every byte that does not continue
// a sequence starts one.
int32_t CharacterCount(const std::string &text);

} // namespace orvane

#endif
