/*
 * Picks an import reader by a file's signature, runs it, and turns the FileFormatError it may
 * throw into the caller's error text. The rest is what readers build on: ImportList gathers
 * libraries and functions under one count and one total of name bytes, and AddressMap turns image
 * addresses into file offsets. A map's parts are all added first, then sealed, and only then
 * looked up, since the lookup is a binary search over sorted parts.
 */
#include "loader/module_imports.h"

#include <algorithm>
#include <cstring>

#include "loader/elf_format.h"
#include "loader/import_reading.h"
#include "loader/macho_format.h"
#include "loader/pe_format.h"
#include "support/quote.h"

namespace orvane {

namespace {

// The format's name, as errors start ("the ELF file ..."), and its reader,
// from the file's first bytes.
struct Format {
  const char *name;
  ModuleImports (*read)(const FileBytes &file);
};

// Each size test comes before its read, so that a file too short for a signature is simply not of
// that format. ImportsOfModuleBytes calls this outside its try block, so an error thrown here
// would not become its error text.
std::optional<Format> FormatOf(const FileBytes &file) {
  const uint64_t size = file.size();
  if (size >= elf::SELFMAG &&
      std::memcmp(file.Range(0, elf::SELFMAG, "the signature"), elf::ELFMAG, elf::SELFMAG) == 0)
    return Format{"ELF", ReadElfImports};
  if (size >= 4 && file.Read<uint32_t>(0, "the header") == macho::MH_MAGIC_64)
    return Format{"Mach-O", ReadMachOImports};
  if (size >= 2 && file.Read<uint16_t>(0, "the MS-DOS header") == pe::IMAGE_DOS_SIGNATURE)
    return Format{"PE", ReadPeImports};
  return std::nullopt;
}

} // namespace

// Copies out the name at offset, whose NUL must come before end. With 4194300 name bytes already
// taken, room is 4: "abc" and its NUL just fit, while "abcd" is refused however much of the table
// is left.
std::string ImportList::Name(uint64_t offset, uint64_t end, const std::string &what) {
  const std::string where = what + " at offset " + std::to_string(offset);
  if (offset >= end)
    throw FileFormatError("has " + where + ", past the end of its table at offset " + std::to_string(end));
  // Reads no further than the names may yet take.
  const uint64_t room = kMaxImportNameBytes - name_bytes_;
  const uint64_t span = std::min(end - offset, room);
  const char *start = reinterpret_cast<const char *>(file_.Range(offset, span, what));
  const void *nul = std::memchr(start, '\0', static_cast<size_t>(span));
  // Tested before the missing NUL below: when the search stopped at the limit, the name may still
  // end later in the table, so the limit is the fault to report.
  if (nul == nullptr && span == room) throw NamesBeyondLimit(where);
  if (nul == nullptr)
    throw FileFormatError("has " + where + " with no NUL before offset " + std::to_string(end));
  const size_t length = static_cast<size_t>(static_cast<const char *>(nul) - start);
  if (length == 0) throw FileFormatError("has " + where + ", an empty name");
  name_bytes_ += length + 1;
  return std::string(start, length);
}

FileFormatError ImportList::NamesBeyondLimit(const std::string &where) {
  return FileFormatError("names more than " + std::to_string(kMaxImportNameBytes) + " bytes of imports (" +
                         where + ")");
}

void ImportList::RefuseBeyondLimit(size_t count, const std::string &where) {
  if (count > kMaxImports)
    throw FileFormatError("has more than " + std::to_string(kMaxImports) + " imports (" + where + ")");
}

void ImportList::AddLibrary(const std::string &name) {
  // Counts repeats too, though the list keeps a library once, at its first place. So a file that
  // links one library over and over still meets the limit.
  RefuseBeyondLimit(++count_, "the library " + ModuleText(name));
  if (std::find(imports_.libraries.begin(), imports_.libraries.end(), name) == imports_.libraries.end())
    imports_.libraries.push_back(name);
}

void ImportList::AddFunction(ImportedFunction function) {
  const std::string where = "the function " + ModuleText(function.name);
  RefuseBeyondLimit(++count_, where);
  // Each function holds its library's name: those copies count too.
  name_bytes_ += function.library.size() + 1;
  // Name subtracts this total from the limit in unsigned arithmetic, so a list still in use must
  // not hold a total above it.
  if (name_bytes_ > kMaxImportNameBytes) throw NamesBeyondLimit(where);
  imports_.functions.push_back(std::move(function));
}

void AddressMap::Add(const FileBytes &file, uint64_t address, uint64_t size, uint64_t offset,
                     const std::string &name) {
  // An empty part holds no address, so it is left out before its offset is checked.
  if (size == 0) return;
  // Called for its check alone: once address + size is known not to wrap, Seal can add the two
  // freely.
  Advance(address, size, name);
  file.Range(offset, size, "the contents of " + name);
  parts_.push_back(Part{address, size, offset, name});
}

// Once sorted, comparing neighbours is enough, since any overlap shows up between some adjacent
// pair. Parts may touch: 0x200 bytes at 0x1000 and a part at 0x1200 pass.
void AddressMap::Seal() {
  std::sort(parts_.begin(), parts_.end(), [](const Part &a, const Part &b) { return a.address < b.address; });
  for (size_t i = 1; i < parts_.size(); ++i)
    if (parts_[i - 1].address + parts_[i - 1].size > parts_[i].address)
      throw FileFormatError("has parts that overlap: " + parts_[i - 1].name + " and " + parts_[i].name);
}

const AddressMap::Part *AddressMap::Holding(uint64_t address) const {
  // The last part that starts at or before address.
  auto after = std::upper_bound(parts_.begin(), parts_.end(), address,
                                [](uint64_t a, const Part &part) { return a < part.address; });
  if (after == parts_.begin()) return nullptr;
  const Part &part = *(after - 1);
  // For a part of 0x200 bytes at 0x1000, address 0x11FF is 0x1FF in and held; 0x1200 is not.
  return address - part.address < part.size ? &part : nullptr;
}

uint64_t AddressMap::Offset(uint64_t address, uint64_t size, const std::string &what) const {
  const Part *part = Holding(address);
  if (part == nullptr)
    throw FileFormatError("has " + what + " at address " + Hex(address) +
                          ", which no part of the file holds");
  // The whole range must lie in one part, even if another follows directly, as their bytes need
  // not be adjacent in the file. Subtracting from the part's size avoids a sum that could wrap.
  if (size > part->size - (address - part->address))
    throw FileFormatError("has " + what + " at address " + Hex(address) + ", " + std::to_string(size) +
                          " bytes that run past the end of " + part->name);
  return part->offset + (address - part->address);
}

std::pair<uint64_t, uint64_t> AddressMap::Span(uint64_t address, const std::string &what) const {
  // Asking for one byte makes Offset throw where no part holds the address, so the pointer from
  // Holding below is not null.
  const uint64_t offset = Offset(address, 1, what);
  const Part &part = *Holding(address);
  return {offset, part.offset + part.size};
}

uint64_t Advance(uint64_t address, uint64_t bytes, const std::string &what) {
  if (bytes > UINT64_MAX - address)
    throw FileFormatError("has " + what + " at address " + Hex(address) + ", " + std::to_string(bytes) +
                          " bytes that pass the end of the address space");
  return address + bytes;
}

std::optional<ModuleImports> ImportsOfModuleBytes(std::vector<uint8_t> bytes, std::string &error) {
  const FileBytes file(std::move(bytes));
  const std::optional<Format> format = FormatOf(file);
  if (!format) {
    error = "the file is no ELF, PE or Mach-O module";
    return std::nullopt;
  }
  try {
    // The reader keeps a reference to file, which lives until this function returns.
    return format->read(file);
  } catch (const FileFormatError &fault) {
    error = std::string("the ") + format->name + " file " + fault.what();
    return std::nullopt;
  }
}

std::optional<ModuleImports> ReadModuleImports(const std::string &path, std::string &error) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadModuleFile(path);
  } catch (const FileFormatError &fault) {
    error = std::string("the file ") + fault.what();
    return std::nullopt;
  }
  return ImportsOfModuleBytes(std::move(bytes), error);
}

std::string DescribeImport(const ImportedFunction &function) {
  return ModuleText(function.name) + (function.weak ? " (weak)" : "") + " from " +
         (function.library.empty() ? "any library the loader finds it in" : ModuleText(function.library));
}

} // namespace orvane
