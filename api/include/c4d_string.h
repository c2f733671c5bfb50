// String, the host's text type. The text lives in the host; a String holds
// the host's handle and creates, copies, measures and destroys it through the
// host's table, so the host sees every String that is made and every one that
// is destroyed.
#ifndef ORVANE_API_C4D_STRING_H
#define ORVANE_API_C4D_STRING_H

#include "ge_math.h"

struct OrvString; // the host's text, opaque here
struct ApiAccess; // the api layer's own way to the handle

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

private:
  friend struct ApiAccess;
  // The host's handle; null when the host could not create the string.
  OrvString *handle_;
};

#endif
