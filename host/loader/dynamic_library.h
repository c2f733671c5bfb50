// The one seam between the host and the operating system's module loader.
#ifndef ORVANE_HOST_LOADER_DYNAMIC_LIBRARY_H
#define ORVANE_HOST_LOADER_DYNAMIC_LIBRARY_H

#include <memory>
#include <string>

namespace orvane {

class DynamicLibrary {
public:
  // Loads the module at path; null with error set when the loader refuses it.
  // On Linux a macOS x86-64 module is mapped by the host's own loader
  // (macho_image.cpp), since it needs nothing from the system.
  static std::unique_ptr<DynamicLibrary> Open(const std::string &path, std::string &error);
  virtual ~DynamicLibrary() = default;

  // The address of an exported symbol, or null.
  virtual void *Symbol(const char *name) const = 0;

  // What tells this load apart from others: the system's loader hands out
  // the same handle again when a file that is loaded already is loaded anew.
  virtual const void *Identity() const = 0;

  // The file extension of this platform's plug-in modules, with its dot.
  static const char *ModuleExtension();

  // The folder this program's executable lies in, or "" when unknown.
  static std::string ExecutableFolder();
};

// A macOS x86-64 dynamic library that imports nothing, mapped into this
// process: segments, rebases and the export table. Null with error set when
// path is no such library. Only where the calling conventions agree (x86-64
// System V hosts); elsewhere it always refuses.
std::unique_ptr<DynamicLibrary> OpenMachOImage(const std::string &path, std::string &error);

// Whether the file at path starts like a 64-bit Mach-O file.
bool LooksLikeMachO(const std::string &path);

} // namespace orvane

#endif
