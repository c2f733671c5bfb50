// Writing every byte of a buffer, however many writes the system takes for
// it. It allocates nothing and takes no lock, for a signal handler or an
// exception filter to call.
#ifndef ORVANE_HOST_SUPPORT_WRITE_ALL_H
#define ORVANE_HOST_SUPPORT_WRITE_ALL_H

#include <cstddef>
#include <string>

namespace orvane {

// Writes size bytes to the descriptor, writing again what a write left and
// what an interruption (EINTR) cut short; false when a write fails, errno
// saying why (EIO for a write that took nothing).
bool WriteAll(int descriptor, const char *bytes, size_t size);

#ifdef _WIN32
// The same to a Windows handle (a pipe, a file); false when a write fails,
// GetLastError saying why.
bool WriteAll(void *handle, const char *bytes, size_t size);
// All of text, to a Windows handle.
inline bool WriteAll(void *handle, const std::string &text) {
  return WriteAll(handle, text.data(), text.size());
}
#endif

} // namespace orvane

#endif
