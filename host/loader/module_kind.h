// What kind of module a file is, from its first bytes: which system and
// processor it is built for, and whether this host loads it. So that a
// module of another platform is named as such, not as a file the loader
// refused.
#ifndef ORVANE_HOST_LOADER_MODULE_KIND_H
#define ORVANE_HOST_LOADER_MODULE_KIND_H

#include <optional>
#include <string>

namespace orvane {

// The file formats of the three systems' modules.
enum class ModuleFormat { Elf, MachO, Pe };
enum class Processor { X86_64, X86, Other };

struct ModuleKind {
  ModuleFormat format;
  Processor processor;
  std::string platform; // "Windows x86-64", "Windows x86", "macOS x86-64", "Linux x86-64", ...
  bool loads_here;      // this host loads it (DynamicLibrary::Loads)
};

// The kind of the module file at path, or nothing for a file that is no
// module of a kind this host knows (or cannot be read).
std::optional<ModuleKind> KindOfModule(const std::string &path);

} // namespace orvane

#endif
