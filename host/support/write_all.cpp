#include "support/write_all.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>

namespace orvane {

namespace {

// The most one write is given: what every platform's write takes whole
// (Windows counts in 32 bits).
constexpr size_t kMostAtOnce = size_t{1} << 30;

// The loop of every WriteAll: write_some(bytes, n) writes some of n bytes and
// answers how many, 0 to be called again with the same, or below 0 when it
// failed.
template <typename WriteSome> bool WriteEvery(const char *bytes, size_t size, WriteSome write_some) {
  while (size > 0) {
    const long long written = write_some(bytes, std::min(size, kMostAtOnce));
    if (written < 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

} // namespace

bool WriteAll(int descriptor, const char *bytes, size_t size) {
  return WriteEvery(bytes, size, [descriptor](const char *at, size_t count) -> long long {
#ifdef _WIN32
    const long long written = _write(descriptor, at, static_cast<unsigned>(count));
#else
    const long long written = write(descriptor, at, count);
#endif
    if (written < 0 && errno == EINTR) return 0;
    if (written == 0) errno = EIO;
    return written > 0 ? written : -1;
  });
}

#ifdef _WIN32
bool WriteAll(void *handle, const char *bytes, size_t size) {
  return WriteEvery(bytes, size, [handle](const char *at, size_t count) -> long long {
    DWORD written = 0;
    if (!WriteFile(handle, at, static_cast<DWORD>(count), &written, nullptr)) return -1;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return -1;
    }
    return written;
  });
}
#endif

} // namespace orvane
