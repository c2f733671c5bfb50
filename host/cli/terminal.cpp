#include "cli/terminal.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvane {

bool OnTerminal(int descriptor) {
#ifdef _WIN32
  return _isatty(descriptor) != 0;
#else
  return isatty(descriptor) != 0;
#endif
}

bool NamesTerminal(const std::string &path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  // Only a character device is opened to ask: a FIFO would wait for its
  // reader, a file needs no asking. Opened without becoming this process's
  // controlling terminal.
  struct stat file {};
  if (stat(path.c_str(), &file) != 0 || !S_ISCHR(file.st_mode)) return false;
  const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool terminal = isatty(descriptor) != 0;
  close(descriptor);
  return terminal;
#endif
}

} // namespace orvane
