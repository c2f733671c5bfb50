// A 64-bit Mach-O file's header and load commands, read as every reader of
// the file reads them: each command whole inside the file, its size at least
// its kind's, its index and offset named in every error.
#ifndef ORVANE_HOST_LOADER_MACHO_FILE_H
#define ORVANE_HOST_LOADER_MACHO_FILE_H

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "loader/file_bytes.h"
#include "loader/macho_format.h"

namespace orvane {

struct MachOLoadCommand {
  uint32_t index;  // its place among the load commands, from 0
  uint64_t offset; // in the file
  macho::load_command command;

  // "load command 3", as errors name it.
  std::string Where() const { return "load command " + std::to_string(index); }
};

// The header of a 64-bit Mach-O file, whatever its processor and kind.
macho::mach_header_64 ReadMachOHeader(const FileBytes &file);

// Calls each with every load command the header counts, in order; each lies
// whole in the file. The walk is bounded by the file, as each command takes
// at least the bytes of its head.
void ForEachLoadCommand(const FileBytes &file, const macho::mach_header_64 &header,
                        const std::function<void(const MachOLoadCommand &)> &each);

// Records the index of the load command that gives what a file may have
// once (what: "symbol table"); refuses a second one, naming both.
void RefuseSecond(std::optional<uint32_t> &first, uint32_t index, const char *what);

// The command's record as its kind T, refused when it is smaller than T.
template <typename T> T ReadCommand(const FileBytes &file, const MachOLoadCommand &command) {
  if (command.command.cmdsize < sizeof(T))
    throw FileFormatError("has a malformed " + command.Where() + " at offset " +
                          std::to_string(command.offset) + ": " + std::to_string(command.command.cmdsize) +
                          " bytes, too few for its kind");
  return file.Read<T>(command.offset, command.Where());
}

// The symbol table an LC_SYMTAB command gives: its entries, whole in the
// file, and its string table, which must end with a NUL, so that every name
// that starts inside it ends inside it too. Empty when the command counts no
// symbols.
class MachOSymbolTable {
public:
  MachOSymbolTable(const FileBytes &file, const macho::symtab_command &symtab);

  uint32_t size() const { return count_; }
  macho::nlist_64 operator[](uint32_t index) const {
    macho::nlist_64 symbol;
    std::memcpy(&symbol, entries_ + uint64_t{index} * sizeof symbol, sizeof symbol);
    return symbol;
  }
  // The string table, where it lies in the file, and whether offset starts
  // a name in it.
  const char *strings() const { return strings_; }
  uint64_t strings_offset() const { return strings_offset_; }
  uint32_t strings_size() const { return strings_size_; }
  bool Names(uint32_t offset) const { return offset < strings_size_; }

private:
  const uint8_t *entries_ = nullptr;
  uint32_t count_ = 0;
  const char *strings_ = "";
  uint64_t strings_offset_ = 0;
  uint32_t strings_size_ = 0;
};

} // namespace orvane

#endif
