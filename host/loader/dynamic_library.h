// The one seam between the host and the operating system's module loader.
#ifndef ORVANE_HOST_LOADER_DYNAMIC_LIBRARY_H
#define ORVANE_HOST_LOADER_DYNAMIC_LIBRARY_H

#include <memory>
#include <string>

#include "loader/module_kind.h"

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

  // The file extension of this platform's plug-in modules, with its dot: the
  // one the build gives the module it makes here.
  static const char *ModuleExtension();

  // Whether Open takes a module of this format and processor to its loader
  // rather than naming it another platform's.
  static bool Loads(ModuleFormat format, Processor processor);

  // The absolute path of this program's executable, or "" when unknown.
  static std::string ExecutablePath();
  // The folder it lies in, or "" when unknown.
  static std::string ExecutableFolder();
};

#ifndef _WIN32
// A macOS x86-64 dynamic library that imports nothing, mapped into this
// process: segments, rebases and the export table. Null with error set when
// path is no such library. The Linux host maps it, as the calling
// conventions agree; the Windows hosts have no mapper and refuse a macOS
// module by its format (Loads).
std::unique_ptr<DynamicLibrary> OpenMachOImage(const std::string &path, std::string &error);
#endif

} // namespace orvane

#endif
