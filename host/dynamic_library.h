// The one seam between the host and the operating system's module loader.
#ifndef ORVANE_HOST_DYNAMIC_LIBRARY_H
#define ORVANE_HOST_DYNAMIC_LIBRARY_H

#include <memory>
#include <string>

namespace orvane {

class DynamicLibrary {
public:
  // Loads the module at path; null with error set when the loader refuses it.
  static std::unique_ptr<DynamicLibrary> Open(const std::string &path, std::string &error);
  ~DynamicLibrary();

  // The address of an exported symbol, or null.
  void *Symbol(const char *name) const;

  // The file extension of this platform's plug-in modules, with its dot.
  static const char *ModuleExtension();

  DynamicLibrary(const DynamicLibrary &) = delete;
  DynamicLibrary &operator=(const DynamicLibrary &) = delete;

private:
  explicit DynamicLibrary(void *handle) : handle_(handle) {}
  void *handle_;
};

} // namespace orvane

#endif
