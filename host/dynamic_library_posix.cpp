// Loading modules with dlopen.
#include <dlfcn.h>

#include "dynamic_library.h"

namespace orvane {

// Opens a module through dlopen and hands its handle to an object whose destructor closes it, so
// symbol addresses must not outlive that object.
std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string &path, std::string &error) {
  // Clears any older message, so the dlerror below describes this dlopen.
  dlerror();
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char *reason = dlerror();
    error = reason != nullptr ? reason : "the loader refused it";
    return nullptr;
  }
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void *DynamicLibrary::Symbol(const char *name) const { return dlsym(handle_, name); }

const char *DynamicLibrary::ModuleExtension() { return ".so"; }

} // namespace orvane
