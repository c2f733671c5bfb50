// ASCII letters in one case, every other byte as it is: how names typed on a
// command line (formats, extensions, check ids) are compared.
#ifndef ORVANE_HOST_SUPPORT_ASCII_CASE_H
#define ORVANE_HOST_SUPPORT_ASCII_CASE_H

#include <string>

namespace orvane {

inline std::string AsciiLower(std::string text) {
  for (char &c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

inline std::string AsciiUpper(std::string text) {
  for (char &c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

} // namespace orvane

#endif
