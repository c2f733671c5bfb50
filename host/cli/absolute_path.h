// The paths of a command line, fixed before any module loads.
#ifndef ORVANE_HOST_CLI_ABSOLUTE_PATH_H
#define ORVANE_HOST_CLI_ABSOLUTE_PATH_H

#include <string>

namespace orvane {

// path made absolute against the working folder, as it is now, so that a
// module that moves the working folder cannot move what the host reads and
// writes; "-" (standard output) as it is. InputError when the working folder
// cannot be found.
std::string AbsolutePath(const std::string &path);

} // namespace orvane

#endif
