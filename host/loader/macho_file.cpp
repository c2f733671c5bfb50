/*
 * Checks a Mach-O file's header, load commands and symbol table against the file's bounds before
 * handing them on. The symbol table keeps pointers into the FileBytes buffer, so that buffer must
 * outlive it.
 */
#include "loader/macho_file.h"

namespace orvane {

using namespace macho;

mach_header_64 ReadMachOHeader(const FileBytes &file) {
  const mach_header_64 header = file.Read<mach_header_64>(0, "the header");
  if (header.magic != MH_MAGIC_64) throw FileFormatError("is not a 64-bit Mach-O file");
  return header;
}

void ForEachLoadCommand(const FileBytes &file, const mach_header_64 &header,
                        const std::function<void(const MachOLoadCommand &)> &each) {
  uint64_t offset = sizeof header;
  for (uint32_t i = 0; i < header.ncmds; ++i) {
    const MachOLoadCommand command{i, offset, {}};
    const load_command head = file.Read<load_command>(offset, command.Where());
    // A size of 0 would leave offset where it is, and the same command would be read again.
    if (head.cmdsize < sizeof head)
      throw FileFormatError("has a malformed " + command.Where() + " at offset " + std::to_string(offset) +
                            ": its size is " + std::to_string(head.cmdsize));
    // Checked before the callback runs, so ReadCommand need only compare cmdsize with its kind's
    // size.
    file.Range(offset, head.cmdsize, command.Where());
    each(MachOLoadCommand{i, offset, head});
    offset += head.cmdsize;
  }
}

void RefuseSecond(std::optional<uint32_t> &first, uint32_t index, const char *what) {
  if (first)
    throw FileFormatError(std::string("has a second ") + what + " in load command " + std::to_string(index) +
                          ", after the one in load command " + std::to_string(*first));
  first = index;
}

MachOSymbolTable::MachOSymbolTable(const FileBytes &file, const symtab_command &symtab) {
  entries_ = file.Range(symtab.symoff, uint64_t{symtab.nsyms} * sizeof(nlist_64), "the symbol table");
  const char *table =
      reinterpret_cast<const char *>(file.Range(symtab.stroff, symtab.strsize, "the string table"));
  // Both ranges are checked even without symbols, but the members then keep their defaults, so
  // Names refuses every offset.
  if (symtab.nsyms == 0) return;
  // The zero test comes first because strsize - 1 would wrap to the largest uint32_t.
  if (symtab.strsize == 0 || table[symtab.strsize - 1] != '\0')
    throw FileFormatError("has a string table that does not end with a NUL (the string table at offset " +
                          std::to_string(symtab.stroff) + ", " + std::to_string(symtab.strsize) + " bytes)");
  count_ = symtab.nsyms;
  strings_ = table;
  strings_offset_ = symtab.stroff;
  strings_size_ = symtab.strsize;
}

} // namespace orvane
