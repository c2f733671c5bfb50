// A PE module's imports, as the Windows loader binds them: the section table
// maps the image's addresses to the file, the import directory lists each
// library with the functions taken from it, by name or by ordinal, and the
// delay-load import directory those it binds at their first call. PE32
// (32-bit images) and PE32+ (64-bit) differ in the optional header and in
// the width of a lookup table's entries.
#include <cstring>

#include "loader/import_reading.h"
#include "loader/pe_format.h"
#include "support/quote.h"

namespace orvane {

namespace {

using namespace pe;

// What the optional header gives that the imports need, in either form.
struct ImageLayout {
  bool plus = false; // PE32+
  uint64_t image_base = 0;
  uint32_t directories = 0; // how many data directories follow
  uint64_t directories_at = 0;
};

class PeImports {
public:
  explicit PeImports(const FileBytes &file) : file_(file), list_(file) {}

  ModuleImports Read() {
    const uint32_t at = file_.Read<uint32_t>(kLfanewOffset, "the MS-DOS header's pointer to the PE header");
    if (file_.Read<uint32_t>(at, "the PE signature") != IMAGE_NT_SIGNATURE)
      throw FileFormatError("has no PE signature at offset " + std::to_string(at));
    const uint64_t header_at = uint64_t{at} + sizeof(uint32_t);
    const IMAGE_FILE_HEADER header = file_.Read<IMAGE_FILE_HEADER>(header_at, "the file header");
    const uint64_t optional_at = header_at + sizeof header;
    layout_ = ReadOptionalHeader(optional_at, header.SizeOfOptionalHeader);
    MapSections(optional_at + header.SizeOfOptionalHeader, header.NumberOfSections);
    if (const std::optional<IMAGE_DATA_DIRECTORY> imports = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT))
      ReadImportDirectory(imports->VirtualAddress);
    if (const std::optional<IMAGE_DATA_DIRECTORY> delayed = Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT))
      ReadDelayImportDirectory(delayed->VirtualAddress);
    return list_.Take();
  }

private:
  ImageLayout ReadOptionalHeader(uint64_t at, uint16_t size) const {
    const uint16_t magic = file_.Read<uint16_t>(at, "the optional header");
    ImageLayout layout;
    uint64_t fixed = 0;
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
      const auto optional = ReadFixed<IMAGE_OPTIONAL_HEADER32>(at, size);
      layout = ImageLayout{false, optional.ImageBase, optional.NumberOfRvaAndSizes, 0};
      fixed = sizeof optional;
    } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
      const auto optional = ReadFixed<IMAGE_OPTIONAL_HEADER64>(at, size);
      layout = ImageLayout{true, optional.ImageBase, optional.NumberOfRvaAndSizes, 0};
      fixed = sizeof optional;
    } else {
      throw FileFormatError("has an optional header of kind " + Hex(magic) + ", neither PE32 nor PE32+");
    }
    if (uint64_t{layout.directories} * sizeof(IMAGE_DATA_DIRECTORY) > size - fixed)
      throw FileFormatError("counts " + std::to_string(layout.directories) + " data directories, and its " +
                            std::to_string(size) + "-byte optional header holds " +
                            std::to_string((size - fixed) / sizeof(IMAGE_DATA_DIRECTORY)));
    layout.directories_at = at + fixed;
    return layout;
  }

  // The optional header's fields before its directories, which the size the
  // file header gives it must hold.
  template <typename T> T ReadFixed(uint64_t at, uint16_t size) const {
    if (size < sizeof(T))
      throw FileFormatError("has an optional header of " + std::to_string(size) +
                            " bytes, too few for its kind (" + std::to_string(sizeof(T)) + ")");
    return file_.Read<T>(at, "the optional header");
  }

  // A section's bytes in memory that the file fills: no more than its raw
  // data, and no more than its size in memory where it gives one.
  void MapSections(uint64_t at, uint16_t count) {
    const uint8_t *table =
        file_.Range(at, uint64_t{count} * sizeof(IMAGE_SECTION_HEADER), "the section table");
    for (uint16_t i = 0; i < count; ++i) {
      IMAGE_SECTION_HEADER section;
      std::memcpy(&section, table + uint64_t{i} * sizeof section, sizeof section);
      const uint32_t size = section.VirtualSize != 0 && section.VirtualSize < section.SizeOfRawData
                                ? section.VirtualSize
                                : section.SizeOfRawData;
      map_.Add(file_, section.VirtualAddress, size, section.PointerToRawData,
               "section " + std::to_string(i) + " (" +
                   Escaped(std::string(section.Name, strnlen(section.Name, sizeof section.Name))) + ")");
    }
    map_.Seal();
  }

  // The data directory of that index, where the file has one and it is not
  // empty.
  std::optional<IMAGE_DATA_DIRECTORY> Directory(uint32_t index) const {
    if (index >= layout_.directories) return std::nullopt;
    const IMAGE_DATA_DIRECTORY directory = file_.Read<IMAGE_DATA_DIRECTORY>(
        layout_.directories_at + uint64_t{index} * sizeof(IMAGE_DATA_DIRECTORY), "the data directories");
    if (directory.VirtualAddress == 0) return std::nullopt;
    return directory;
  }

  // Descriptor index of the table of T at rva; where names it.
  template <typename T> T Descriptor(uint32_t rva, uint64_t index, const std::string &where) const {
    const uint64_t address = Advance(rva, index * sizeof(T), where);
    return file_.Read<T>(map_.Offset(address, sizeof(T), where), where);
  }

  // The table ends where a descriptor names no library or no functions, as
  // the loader reads it, whatever size the directory gives.
  void ReadImportDirectory(uint32_t rva) {
    for (uint64_t i = 0;; ++i) {
      const std::string where = "import descriptor " + std::to_string(i);
      const auto descriptor = Descriptor<IMAGE_IMPORT_DESCRIPTOR>(rva, i, where);
      if (descriptor.Name == 0 || descriptor.FirstThunk == 0) return;
      const std::string library = NameAt(descriptor.Name, "the library name of " + where);
      list_.AddLibrary(library);
      const uint32_t lookup =
          descriptor.OriginalFirstThunk != 0 ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
      ReadLookupTable(lookup, 0, library, where);
    }
  }

  // The first form of a delay-load descriptor gives virtual addresses, the
  // second addresses relative to the image.
  void ReadDelayImportDirectory(uint32_t rva) {
    for (uint64_t i = 0;; ++i) {
      const std::string where = "delay-load import descriptor " + std::to_string(i);
      const auto descriptor = Descriptor<IMAGE_DELAYLOAD_DESCRIPTOR>(rva, i, where);
      if (descriptor.DllNameRVA == 0) return;
      const uint64_t base = (descriptor.Attributes & dlattrRva) != 0 ? 0 : layout_.image_base;
      const std::string library =
          NameAt(Relative(descriptor.DllNameRVA, base, "the library name of " + where),
                 "the library name of " + where);
      list_.AddLibrary(library);
      if (descriptor.ImportNameTableRVA != 0)
        ReadLookupTable(Relative(descriptor.ImportNameTableRVA, base, "the name table of " + where), base,
                        library, where);
    }
  }

  // An address of the image as an offset from its start: a virtual address
  // less the image's base, where base is not 0.
  static uint64_t Relative(uint64_t address, uint64_t base, const std::string &what) {
    if (address < base)
      throw FileFormatError("has " + what + " at address " + Hex(address) + ", below the image's base " +
                            Hex(base));
    return address - base;
  }

  // A lookup table's entries, up to the 0 that ends it: each a function by
  // ordinal, or the address (less base) of its hint and name. The limit on
  // imports bounds the walk.
  void ReadLookupTable(uint64_t table, uint64_t base, const std::string &library, const std::string &where) {
    const uint64_t width = layout_.plus ? 8 : 4;
    for (uint64_t j = 0;; ++j) {
      const std::string entry = "entry " + std::to_string(j) + " of the lookup table of " + where;
      const uint64_t at = map_.Offset(Advance(table, j * width, entry), width, entry);
      const uint64_t value = layout_.plus ? file_.Read<uint64_t>(at, entry) : file_.Read<uint32_t>(at, entry);
      if (value == 0) return;
      const bool by_ordinal =
          layout_.plus ? (value & IMAGE_ORDINAL_FLAG64) != 0 : (value & IMAGE_ORDINAL_FLAG32) != 0;
      if (by_ordinal) {
        list_.AddFunction(ImportedFunction{"ordinal " + std::to_string(value & 0xFFFF), library, false});
        continue;
      }
      const uint64_t hint =
          Relative(value & (layout_.plus ? ~IMAGE_ORDINAL_FLAG64 : ~uint64_t{IMAGE_ORDINAL_FLAG32}), base,
                   "the name of " + entry);
      const uint64_t name = Advance(hint, sizeof(IMAGE_IMPORT_BY_NAME_start), "the name of " + entry);
      list_.AddFunction(ImportedFunction{NameAt(name, "the name of " + entry), library, false});
    }
  }

  // The name at an address of the image, which runs to a NUL inside the
  // section that holds it.
  std::string NameAt(uint64_t address, const std::string &what) {
    const auto [offset, end] = map_.Span(address, what);
    return list_.Name(offset, end, what);
  }

  const FileBytes &file_;
  ImportList list_;
  AddressMap map_;
  ImageLayout layout_;
};

} // namespace

ModuleImports ReadPeImports(const FileBytes &file) { return PeImports(file).Read(); }

} // namespace orvane
