#include "cli/terminal.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <optional>

#include "cli/usage_error.h"
#include "process/standard_descriptors.h"
#include "support/output_file.h"
#include "support/quote.h"

namespace orvane {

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

void RefuseTerminalOutput(const std::string &path) {
  const std::optional<int> descriptor = OutputDescriptor(path);
  if (descriptor ? !OnTerminal(*descriptor) : !NamesTerminal(path)) return;
  if (descriptor == 1) throw UsageError("standard output is a terminal; redirect it or give -o FILE");
  throw UsageError(Quote(path) + " is a terminal; give -o FILE");
}

} // namespace orvane
