// What the compiler may emit calls to in a module that links no C runtime:
// block copies and fills for struct assignments and initialisers. Only the
// freestanding module links this file; it is built so that these loops are
// not turned back into calls to themselves.
#include <stddef.h>

extern "C" {

void *memcpy(void *dst, const void *src, size_t n) {
  unsigned char *d = static_cast<unsigned char *>(dst);
  const unsigned char *s = static_cast<const unsigned char *>(src);
  for (size_t i = 0; i < n; ++i) d[i] = s[i];
  return dst;
}

void *memmove(void *dst, const void *src, size_t n) {
  unsigned char *d = static_cast<unsigned char *>(dst);
  const unsigned char *s = static_cast<const unsigned char *>(src);
  if (d < s) {
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
  } else {
    for (size_t i = n; i > 0; --i) d[i - 1] = s[i - 1];
  }
  return dst;
}

void *memset(void *dst, int value, size_t n) {
  unsigned char *d = static_cast<unsigned char *>(dst);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(value);
  return dst;
}

int memcmp(const void *a, const void *b, size_t n) {
  const unsigned char *x = static_cast<const unsigned char *>(a);
  const unsigned char *y = static_cast<const unsigned char *>(b);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}
}

#if defined(_WIN32)
// The entry point the Windows loader calls on load and unload. There is no C
// runtime to start, and nothing of the module's needs per-process set-up.
extern "C" int __stdcall DllMainCRTStartup(void *, unsigned long, void *) { return 1; }
#endif
