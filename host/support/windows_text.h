// Text between the host's UTF-8 and Windows' UTF-16 (Windows only).
#ifndef ORVANE_HOST_SUPPORT_WINDOWS_TEXT_H
#define ORVANE_HOST_SUPPORT_WINDOWS_TEXT_H

#include <windows.h>

#include <string>

namespace orvane {

inline std::wstring Wide(const std::string &utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  // The -1 makes length count the terminating null. A failed call gives 0, and the single
  // character kept here lets the resize below end in an empty string.
  std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

inline std::string Narrow(const std::wstring &wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(length > 0 ? static_cast<size_t>(length) : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), length, nullptr, nullptr);
  // Drops the terminator: "ab" converts to 3 bytes and leaves 2.
  utf8.resize(utf8.size() - 1);
  return utf8;
}

} // namespace orvane

#endif
