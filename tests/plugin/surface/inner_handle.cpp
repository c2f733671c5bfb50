// A plug-in file that reaches for the host handle behind a String: it must
// not build.
#include "c4d.h"

const OrvString *HandleOf(const String &s) { return s.handle_; }
