#include "support/quote.h"

namespace orvane {

std::string Abbreviate(const std::string &text) {
  if (text.size() <= kQuotedLength) return text;
  size_t cut = kQuotedLength;
  // Back to the start of a character: continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

std::string Quote(const std::string &text) { return "'" + Abbreviate(text) + "'"; }

} // namespace orvane
