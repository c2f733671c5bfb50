#include "process/standard_descriptors.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>

namespace orvane {

namespace {

// Which of 0, 1 and 2 were closed when the host started.
bool was_closed[3] = {false, false, false};

} // namespace

bool OpenClosedStandardDescriptors() {
#ifndef _WIN32
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    was_closed[descriptor] = true;
    // The lowest free number: this one, as those below it are open.
    const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (opened < 0) return false;
    if (opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
#endif
  return true;
}

bool StandardDescriptorWasClosed(int descriptor) {
  return descriptor >= 0 && descriptor <= 2 && was_closed[descriptor];
}

bool OnTerminal(int descriptor) {
#ifdef _WIN32
  return _isatty(descriptor) != 0;
#else
  return isatty(descriptor) != 0;
#endif
}

} // namespace orvane
