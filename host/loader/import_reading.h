// What the import readers of the three formats share (module_imports.h):
// the list they build, which holds them to the limits on imports and on
// their names, and the map from a module's addresses to its file's offsets.
// Each reader throws FileFormatError.
#ifndef ORVANE_HOST_LOADER_IMPORT_READING_H
#define ORVANE_HOST_LOADER_IMPORT_READING_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "loader/file_bytes.h"
#include "loader/module_imports.h"

namespace orvane {

class ImportList {
public:
  explicit ImportList(const FileBytes &file) : file_(file) {}

  // The name that starts at offset and ends with a NUL before end, an offset
  // of the file where its table ends; what says what it names, for errors.
  // Its bytes count toward kMaxImportNameBytes.
  std::string Name(uint64_t offset, uint64_t end, const std::string &what);

  // A library the module links; one it names again is listed once.
  void AddLibrary(const std::string &name);
  void AddFunction(ImportedFunction function);
  // Refuses count records of imports, where where names the record beyond
  // kMaxImports: for a reader that gathers them before it adds them.
  static void RefuseBeyondLimit(size_t count, const std::string &where);

  ModuleImports Take() { return std::move(imports_); }

private:
  static FileFormatError NamesBeyondLimit(const std::string &where);

  const FileBytes &file_;
  ModuleImports imports_;
  size_t count_ = 0;
  uint64_t name_bytes_ = 0;
};

// Where the file holds the bytes of the module's image: the parts of its
// segments or sections that the file fills, each whole in the file, none
// overlapping another. Lookups take a logarithm of the parts.
class AddressMap {
public:
  // A part: size bytes at address, filled from offset of the file; name
  // names it in errors ("segment 2", "section .idata").
  void Add(const FileBytes &file, uint64_t address, uint64_t size, uint64_t offset, const std::string &name);
  // Once every part is added: refuses parts that overlap.
  void Seal();

  // The file offset of the size bytes at address, which one part must hold
  // whole; what names them in errors.
  uint64_t Offset(uint64_t address, uint64_t size, const std::string &what) const;
  // The file offset of address and the offset where its part ends in the
  // file: for a name that runs to a NUL.
  std::pair<uint64_t, uint64_t> Span(uint64_t address, const std::string &what) const;

private:
  struct Part {
    uint64_t address, size, offset;
    std::string name;
  };
  // The part that holds address, or null.
  const Part *Holding(uint64_t address) const;

  std::vector<Part> parts_; // by address, once sealed
};

// address + bytes, refused where it passes the end of the address space.
uint64_t Advance(uint64_t address, uint64_t bytes, const std::string &what);

ModuleImports ReadElfImports(const FileBytes &file);
ModuleImports ReadPeImports(const FileBytes &file);
ModuleImports ReadMachOImports(const FileBytes &file);

} // namespace orvane

#endif
