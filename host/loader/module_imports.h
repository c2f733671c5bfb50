// What a module imports, read from its file as each system's loader reads
// it, without loading it: the libraries it links and the functions (or other
// symbols) it takes from elsewhere, each with the library it names for it.
//   ELF     the dynamic section's needed libraries, and the undefined
//           dynamic symbols, tied to a library by their version where they
//           have one;
//   PE      the import directory and the delay-load import directory (PE32
//           and PE32+), each function under the library of its descriptor;
//   Mach-O  the libraries the load commands link, and the undefined
//           external symbols of the symbol table, under the library their
//           two-level ordinal names.
// Every record is read through one checked accessor (file_bytes.h), every
// loop is bounded by the file and by the limits below, and every error says
// where in the file it lies. The module's code is never run.
#ifndef ORVANE_HOST_LOADER_MODULE_IMPORTS_H
#define ORVANE_HOST_LOADER_MODULE_IMPORTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The most imports a file may have, libraries and functions together, and
// the most bytes their names may take, each with its NUL: a module that
// imports more is refused, so that neither the work nor the list grows
// without bound.
constexpr size_t kMaxImports = 65536;
constexpr uint64_t kMaxImportNameBytes = 4u << 20;

struct ImportedFunction {
  std::string name;    // as the file names it; "ordinal N" for a PE import by number
  std::string library; // the library the file names for it; empty where the
                       // format leaves it to the loader's search
  bool weak = false;   // the loader leaves it null where no library defines it
};

struct ModuleImports {
  std::vector<std::string> libraries; // in the file's order
  std::vector<ImportedFunction> functions;
  bool empty() const { return libraries.empty() && functions.empty(); }
};

// The imports of the module file at path, or nothing with error set, which
// names the format and the record at fault ("the ELF file is truncated:
// ..."). A file of no format this reader knows is an error too.
std::optional<ModuleImports> ReadModuleImports(const std::string &path, std::string &error);
// The same, of a file's bytes.
std::optional<ModuleImports> ImportsOfModuleBytes(std::vector<uint8_t> bytes, std::string &error);

// "malloc from libc.so.6", "__cxa_finalize, weak, from any library the
// loader finds it in": a function as a line shows it, its names escaped and
// cut (support/quote.h).
std::string DescribeImport(const ImportedFunction &function);

} // namespace orvane

#endif
