#include "render/cairo_library.h"

#include <dlfcn.h>

#include <string>

#include "runtime/host_error.h"

namespace orvane {

namespace {

// What the error ends with: how to mend it, or to do without.
std::string Remedy(const char *name) {
  return std::string("; a curve as PNG needs cairo (") + name +
         ", Debian's libcairo2): install it, or write the curve as SVG (-o FILE.svg)";
}

} // namespace

CairoLibrary OpenCairoLibrary(const char *name) {
  dlerror();
  void *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char *reason = dlerror();
    throw HostError(std::string("cannot load ") + (reason != nullptr ? reason : name) + Remedy(name));
  }
  // Kept open: cairo keeps fonts and caches that live as long as the process.
  CairoLibrary library;
#define ORVANE_CAIRO_LOOK_UP(function)                                                                       \
  library.function = reinterpret_cast<decltype(library.function)>(dlsym(handle, "cairo_" #function));        \
  if (library.function == nullptr) {                                                                         \
    dlclose(handle);                                                                                         \
    throw HostError(std::string(name) + " has no function cairo_" #function + Remedy(name));                 \
  }
  ORVANE_CAIRO_FUNCTIONS(ORVANE_CAIRO_LOOK_UP)
#undef ORVANE_CAIRO_LOOK_UP
  return library;
}

const CairoLibrary &Cairo() {
  // Opened once, by the first thread that asks; a failure is thrown to each.
  static const CairoLibrary library = OpenCairoLibrary(kCairoLibraryName);
  return library;
}

} // namespace orvane
