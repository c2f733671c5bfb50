// A Mach-O module's imports, from the records the mapper reads
// (macho_image.cpp): the libraries its load commands link, in order, and the
// undefined external symbols of its symbol table. In a two-level namespace
// each such symbol names its library by its place in that order; in a flat
// one, or by dynamic lookup, the loader takes it from whichever library
// defines it.
#include "loader/import_reading.h"
#include "loader/macho_file.h"

namespace orvane {

namespace {

using namespace macho;

bool LinksLibrary(uint32_t cmd) {
  return cmd == LC_LOAD_DYLIB || cmd == LC_LOAD_WEAK_DYLIB || cmd == LC_REEXPORT_DYLIB ||
         cmd == LC_LAZY_LOAD_DYLIB || cmd == LC_LOAD_UPWARD_DYLIB;
}

class MachOImports {
public:
  explicit MachOImports(const FileBytes &file) : file_(file), list_(file) {}

  ModuleImports Read() {
    const mach_header_64 header = ReadMachOHeader(file_);
    std::optional<uint32_t> symtab_at;
    symtab_command symtab{};
    ForEachLoadCommand(file_, header, [&](const MachOLoadCommand &command) {
      if (LinksLibrary(command.command.cmd)) {
        ordinals_.push_back(LibraryName(command));
        list_.AddLibrary(ordinals_.back());
      } else if (command.command.cmd == LC_SYMTAB) {
        RefuseSecond(symtab_at, command.index, "symbol table");
        symtab = ReadCommand<symtab_command>(file_, command);
      }
    });
    ReadUndefinedSymbols(MachOSymbolTable(file_, symtab), (header.flags & MH_TWOLEVEL) != 0);
    return list_.Take();
  }

private:
  // The library's name lies inside its command, after the command's record.
  std::string LibraryName(const MachOLoadCommand &command) {
    const dylib_command record = ReadCommand<dylib_command>(file_, command);
    const uint32_t at = record.dylib.name.offset;
    if (at < sizeof record || at >= command.command.cmdsize)
      throw FileFormatError("has a library name at offset " + std::to_string(at) + " of " + command.Where() +
                            ", outside the command's " + std::to_string(command.command.cmdsize) + " bytes");
    return list_.Name(command.offset + at, command.offset + command.command.cmdsize,
                      "the library name of " + command.Where());
  }

  void ReadUndefinedSymbols(const MachOSymbolTable &symbols, bool two_level) {
    for (uint32_t i = 0; i < symbols.size(); ++i) {
      const nlist_64 symbol = symbols[i];
      const uint8_t type = symbol.n_type & N_TYPE;
      if ((symbol.n_type & N_STAB) != 0 || (symbol.n_type & N_EXT) == 0 || (type != N_UNDF && type != N_PBUD))
        continue;
      const std::string where = "symbol " + std::to_string(i);
      if (!symbols.Names(symbol.n_strx))
        throw FileFormatError("has the name of " + where + " at offset " + std::to_string(symbol.n_strx) +
                              ", past its string table of " + std::to_string(symbols.strings_size()) +
                              " bytes");
      const uint64_t strings = symbols.strings_offset();
      ImportedFunction function{
          list_.Name(strings + symbol.n_strx, strings + symbols.strings_size(), "the name of " + where), "",
          (symbol.n_desc & N_WEAK_REF) != 0};
      if (two_level) function.library = LibraryOf(GET_LIBRARY_ORDINAL(symbol.n_desc), where);
      list_.AddFunction(std::move(function));
    }
  }

  // The library an ordinal names: empty where the loader looks for the
  // symbol wherever it may be.
  std::string LibraryOf(uint8_t ordinal, const std::string &where) const {
    if (ordinal == SELF_LIBRARY_ORDINAL || ordinal == DYNAMIC_LOOKUP_ORDINAL || ordinal == EXECUTABLE_ORDINAL)
      return "";
    if (ordinal > ordinals_.size())
      throw FileFormatError("takes " + where + " from library " + std::to_string(ordinal) +
                            ", and it links " + std::to_string(ordinals_.size()));
    return ordinals_[ordinal - 1u];
  }

  const FileBytes &file_;
  ImportList list_;
  std::vector<std::string> ordinals_; // every library command's name, in order
};

} // namespace

ModuleImports ReadMachOImports(const FileBytes &file) { return MachOImports(file).Read(); }

} // namespace orvane
