#include "support/seccomp_library.h"

#include <dlfcn.h>

#include <string>

#include "support/filtered_thread.h"

namespace orvane {

namespace {

// What the error ends with: what needs the library, and where it comes from.
std::string Needed(const char *name) {
  return std::string("; the filter is built by libseccomp (") + name + ", Debian's libseccomp2)";
}

SeccompLibrary OpenSeccompLibrary(const char *name) {
  dlerror();
  void *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char *reason = dlerror();
    throw NoSystemCallFilter(std::string("cannot load ") + (reason != nullptr ? reason : name) +
                             Needed(name));
  }
  // Kept open: the filters it builds live as long as their threads.
  SeccompLibrary library;
#define ORVANE_SECCOMP_LOOK_UP(function)                                                                     \
  library.function = reinterpret_cast<decltype(library.function)>(dlsym(handle, "seccomp_" #function));      \
  if (library.function == nullptr) {                                                                         \
    dlclose(handle);                                                                                         \
    throw NoSystemCallFilter(std::string(name) + " has no function seccomp_" #function + Needed(name));      \
  }
  ORVANE_SECCOMP_FUNCTIONS(ORVANE_SECCOMP_LOOK_UP)
#undef ORVANE_SECCOMP_LOOK_UP
  return library;
}

} // namespace

const SeccompLibrary &Seccomp() {
  // Opened once, by the first thread that asks; a failure is thrown to each.
  static const SeccompLibrary library = OpenSeccompLibrary(kSeccompLibraryName);
  return library;
}

} // namespace orvane
