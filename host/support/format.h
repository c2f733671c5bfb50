// printf's formatting into a string: the one place the host formats a text
// that numbers.h's own forms do not give (hexadecimal, fixed decimals).
#ifndef ORVANE_HOST_SUPPORT_FORMAT_H
#define ORVANE_HOST_SUPPORT_FORMAT_H

#include <string>

#if defined(__MINGW32__)
#define ORVANE_PRINTF_LIKE(text, first) __attribute__((format(gnu_printf, text, first)))
#else
#define ORVANE_PRINTF_LIKE(text, first) __attribute__((format(printf, text, first)))
#endif

namespace orvane {

// The text printf gives for format and the values after it, however long.
std::string Formatted(const char *format, ...) ORVANE_PRINTF_LIKE(1, 2);

} // namespace orvane

#endif
