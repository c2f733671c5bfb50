#include "cli/program_name.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>

#include "loader/dynamic_library.h"

namespace orvane {

namespace {

#ifndef _WIN32
// Whether path names the file this process runs.
bool IsThisProgram(const std::string &path) {
  struct stat named {
  }, running{};
  return stat(path.c_str(), &named) == 0 && stat("/proc/self/exe", &running) == 0 &&
         named.st_dev == running.st_dev && named.st_ino == running.st_ino;
}

// What a POSIX shell runs for a command name without a slash: the first
// executable file of that name in the folders of PATH, an empty one the
// working folder; "" when there is none, or no PATH.
std::string FoundOnPath(const std::string &name) {
  const char *path = std::getenv("PATH");
  if (path == nullptr) return "";
  const std::string folders = path;
  for (size_t start = 0;;) {
    const size_t colon = folders.find(':', start);
    const std::string folder = folders.substr(start, colon - start);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    struct stat file {};
    if (stat(candidate.c_str(), &file) == 0 && S_ISREG(file.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string::npos) return "";
    start = colon + 1;
  }
}
#endif

} // namespace

std::string ProgramName(const char *argv0) {
  const std::string absolute = DynamicLibrary::ExecutablePath();
#ifndef _WIN32
  if (argv0 != nullptr && *argv0 != '\0') {
    const std::string name = argv0;
    const bool found =
        name.find('/') != std::string::npos ? IsThisProgram(name) : IsThisProgram(FoundOnPath(name));
    if (found || absolute.empty()) return name;
  }
#else
  (void)argv0;
#endif
  return absolute.empty() ? "orvane-host" : absolute;
}

} // namespace orvane
