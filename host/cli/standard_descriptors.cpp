#include "cli/standard_descriptors.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>

namespace orvane {

namespace {

bool output_was_closed = false;

} // namespace

bool OpenClosedStandardDescriptors() {
#ifndef _WIN32
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    if (descriptor == STDOUT_FILENO) output_was_closed = true;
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

bool StandardOutputWasClosed() { return output_was_closed; }

} // namespace orvane
