// String, the host's text type. The text lives in the host; a String holds
// the host's handle and creates, copies, measures and destroys it through the
// host's table, so the host sees every String that is made and every one that
// is destroyed.
#ifndef ORVANE_API_C4D_STRING_H
#define ORVANE_API_C4D_STRING_H

#include "ge_math.h"

class String {
public:
  // An empty string.
  String();
  // A copy of src.
  String(const String &src);
  // 8-bit text up to its NUL, as UTF-8.
  String(const char *text);
  ~String();

  String &operator=(const String &src);

  // The length in characters.
  LONG GetLength() const;

  // The host's handle, for the api layer's calls into the host; null when the
  // host could not create the string.
  const OrvString *Handle() const { return handle_; }
  OrvString *Handle() { return handle_; }

private:
  OrvString *handle_;
};

#endif
