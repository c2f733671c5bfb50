// The number readers against the C library's own: any text the host reads
// as a double, strtod in the C locale reads whole to the same bits (a NaN to
// a NaN), and any text strtod reads whole the host reads too, but for white
// space before it, which strtod skips and the host never takes; an integer
// likewise against strtoll, in decimal and in hexadecimal after "0x".
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>
#include <string>

#include "support/numbers.h"

namespace {

using orvane::IntegerNotation;
using orvane::IntegerText;

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (c == static_cast<locale_t>(0)) __builtin_trap();
  return c;
}

// What strtod makes of the whole text in the C locale; nothing when it stops
// before the end (a NUL byte inside ends it) or reads nothing.
std::optional<double> WholeByStrtod(const std::string &text) {
  char *end = nullptr;
  const double value = strtod_l(text.c_str(), &end, CLocale());
  if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// The same for strtoll in base, as the host's IntegerText says it.
IntegerText WholeByStrtoll(const std::string &text, int base) {
  IntegerText read;
  char *end = nullptr;
  errno = 0;
  const long long value = strtoll_l(text.c_str(), &end, base, CLocale());
  if (text.empty() || end != text.c_str() + text.size()) return read;
  read.kind = errno == ERANGE ? IntegerText::Kind::TooLarge : IntegerText::Kind::Integer;
  read.value = read.kind == IntegerText::Kind::Integer ? value : 0;
  return read;
}

bool SameDouble(double a, double b) {
  if (a != a || b != b) return a != a && b != b;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool StartsWithSpace(const std::string &text) {
  return !text.empty() && std::strchr(" \t\n\v\f\r", text[0]) != nullptr && text[0] != '\0';
}

// Whether text, after its sign, starts with C's hexadecimal prefix.
bool HasHexPrefix(const std::string &text) {
  const size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  return text.size() >= at + 2 && text[at] == '0' && (text[at + 1] | 0x20) == 'x';
}

void CheckDouble(const std::string &text) {
  const std::optional<double> host = orvane::ParseDouble(text);
  const std::optional<double> c = WholeByStrtod(text);
  if (StartsWithSpace(text)) {
    if (host) __builtin_trap();
    return;
  }
  if (host.has_value() != c.has_value()) __builtin_trap();
  if (host && !SameDouble(*host, *c)) __builtin_trap();
}

void CheckInteger(const std::string &text, IntegerNotation notation) {
  const IntegerText host = orvane::ParseInteger(text, notation);
  if (StartsWithSpace(text)) {
    if (host.kind != IntegerText::Kind::NotInteger) __builtin_trap();
    return;
  }
  // Decimal digits only, but for "0x" where the notation takes it: strtoll
  // in base 0 would read a leading 0 as octal, which the host never does.
  const bool hex = notation == IntegerNotation::DecimalOrHex && HasHexPrefix(text);
  const IntegerText c = WholeByStrtoll(text, hex ? 16 : 10);
  if (host.kind != c.kind) __builtin_trap();
  if (host.kind == IntegerText::Kind::Integer && host.value != c.value) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  CheckDouble(text);
  CheckInteger(text, IntegerNotation::Decimal);
  CheckInteger(text, IntegerNotation::DecimalOrHex);
  return 0;
}
