/*
 * Formats printf-style in two passes: one measures the text, one writes it.
 */
#include "support/format.h"

#include <cstdarg>
#include <cstdio>

namespace orvane {

std::string Formatted(const char *format, ...) {
  std::va_list values;
  va_start(values, format);
  std::va_list again;
  // The measuring pass uses up values, so writing needs this copy.
  va_copy(again, values);
  const int length = std::vsnprintf(nullptr, 0, format, values);
  va_end(values);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The extra 1 admits the '\0', which lands on the string's own terminator.
  if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  return text;
}

} // namespace orvane
