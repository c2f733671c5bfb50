#include "module_files.h"

#include <algorithm>

#include "loader/elf_format.h"
#include "loader/macho_format.h"
#include "loader/pe_format.h"

namespace orvane::test {

namespace {

// The library's place in libraries, from 0; libraries.size() where it is not there.
size_t IndexOf(const std::vector<std::string> &libraries, const std::string &library) {
  return static_cast<size_t>(std::find(libraries.begin(), libraries.end(), library) - libraries.begin());
}

struct Elf32Types {
  using Ehdr = elf::Elf32_Ehdr;
  using Phdr = elf::Elf32_Phdr;
  using Dyn = elf::Elf32_Dyn;
  using Sym = elf::Elf32_Sym;
  using Word = uint32_t;
  static constexpr unsigned char kClass = elf::ELFCLASS32;
  static constexpr uint16_t kMachine = elf::EM_386;
};

struct Elf64Types {
  using Ehdr = elf::Elf64_Ehdr;
  using Phdr = elf::Elf64_Phdr;
  using Dyn = elf::Elf64_Dyn;
  using Sym = elf::Elf64_Sym;
  using Word = uint64_t;
  static constexpr unsigned char kClass = elf::ELFCLASS64;
  static constexpr uint16_t kMachine = elf::EM_X86_64;
};

// One segment from the file's start, its addresses its offsets: the header,
// the program headers, the string table, the symbols (undefined first, as
// linkers order them for the GNU hash table), the hash table, the versions
// and the dynamic section, in that order.
template <class T>
FileImage MakeElfOf(ElfHash hash, const std::vector<std::string> &libraries,
                    const std::vector<MadeSymbol> &given) {
  using namespace elf;
  FileImage f;
  std::vector<MadeSymbol> symbols = given;
  std::stable_partition(symbols.begin(), symbols.end(), [](const MadeSymbol &s) { return !s.defined; });
  const size_t phoff = sizeof(typename T::Ehdr);
  f.bytes.resize(phoff + 2 * sizeof(typename T::Phdr));
  // The string table: names, libraries, and a version name per library.
  f.at["strings"] = f.bytes.size();
  f.Text("");
  std::vector<size_t> names, library_names, version_names;
  for (const MadeSymbol &s : symbols) names.push_back(f.Text(s.name) - f.at["strings"]);
  for (const std::string &library : libraries) {
    library_names.push_back(f.Text(library) - f.at["strings"]);
    version_names.push_back(f.Text("V_" + library) - f.at["strings"]);
  }
  const size_t strings_size = f.bytes.size() - f.at["strings"];
  f.Align(8);
  f.at["symbols"] = f.bytes.size();
  const size_t count = symbols.size() + 1;
  f.bytes.resize(f.bytes.size() + sizeof(typename T::Sym)); // the null symbol
  for (size_t i = 0; i < symbols.size(); ++i) {
    typename T::Sym sym{};
    sym.st_name = static_cast<uint32_t>(names[i]);
    sym.st_info = static_cast<unsigned char>((symbols[i].weak ? STB_WEAK : STB_GLOBAL) << 4);
    sym.st_shndx = symbols[i].defined ? 1 : SHN_UNDEF;
    f.Put(f.bytes.size(), sym);
  }
  f.at["hash"] = f.bytes.size();
  if (hash == ElfHash::SysV) {
    f.Put(f.bytes.size(), Elf_Hash_Header{1, static_cast<uint32_t>(count)});
    f.bytes.resize(f.bytes.size() + 4 * (1 + count));
  } else {
    const uint32_t first_defined = static_cast<uint32_t>(
        1 + std::count_if(symbols.begin(), symbols.end(), [](const MadeSymbol &s) { return !s.defined; }));
    f.Put(f.bytes.size(), Elf_GnuHash_Header{1, first_defined, 1, 6});
    f.Put(f.bytes.size(), typename T::Word{0});
    f.Put(f.bytes.size(), uint32_t{first_defined < count ? first_defined : 0});
    // One chain of every defined symbol, the last with its end bit set.
    for (size_t i = first_defined; i < count; ++i) f.Put(f.bytes.size(), uint32_t(i + 1 == count ? 3 : 2));
  }
  f.Align(8);
  f.at["versions"] = f.bytes.size();
  for (size_t i = 0; i < count; ++i) {
    const bool versioned = i > 0 && !symbols[i - 1].library.empty();
    f.Put(f.bytes.size(), uint16_t(versioned ? 2 + IndexOf(libraries, symbols[i - 1].library) : i > 0));
  }
  f.Align(8);
  f.at["needs"] = f.bytes.size();
  for (size_t l = 0; l < libraries.size(); ++l) {
    const uint32_t next = l + 1 < libraries.size() ? 32 : 0;
    f.Put(f.bytes.size(), Elf_Verneed{1, 1, static_cast<uint32_t>(library_names[l]), 16, next});
    f.Put(f.bytes.size(),
          Elf_Vernaux{0, 0, static_cast<uint16_t>(2 + l), static_cast<uint32_t>(version_names[l]), 0});
  }
  f.at["dynamic"] = f.bytes.size();
  std::vector<std::pair<int64_t, uint64_t>> entries;
  for (const size_t name : library_names) entries.push_back({DT_NEEDED, name});
  entries.push_back({DT_STRTAB, f.at["strings"]});
  entries.push_back({DT_STRSZ, strings_size});
  entries.push_back({DT_SYMTAB, f.at["symbols"]});
  entries.push_back({DT_SYMENT, sizeof(typename T::Sym)});
  entries.push_back({hash == ElfHash::SysV ? DT_HASH : DT_GNU_HASH, f.at["hash"]});
  entries.push_back({DT_VERSYM, f.at["versions"]});
  if (!libraries.empty()) {
    entries.push_back({DT_VERNEED, f.at["needs"]});
    entries.push_back({DT_VERNEEDNUM, libraries.size()});
  }
  entries.push_back({DT_NULL, 0});
  for (const auto &[tag, value] : entries) {
    typename T::Dyn entry{};
    entry.d_tag = static_cast<decltype(entry.d_tag)>(tag);
    entry.d_val = static_cast<decltype(entry.d_val)>(value);
    f.Put(f.bytes.size(), entry);
  }
  const size_t dynamic_size = f.bytes.size() - f.at["dynamic"];
  typename T::Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = T::kClass;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[6] = 1;
  header.e_type = 3;
  header.e_machine = T::kMachine;
  header.e_version = 1;
  header.e_phoff = phoff;
  header.e_ehsize = sizeof header;
  header.e_phentsize = sizeof(typename T::Phdr);
  header.e_phnum = 2;
  f.Put(0, header);
  f.at["program headers"] = phoff;
  typename T::Phdr load{}, dynamic{};
  load.p_type = PT_LOAD;
  load.p_filesz = load.p_memsz = static_cast<decltype(load.p_filesz)>(f.bytes.size());
  dynamic.p_type = PT_DYNAMIC;
  dynamic.p_offset = dynamic.p_vaddr = static_cast<decltype(dynamic.p_offset)>(f.at["dynamic"]);
  dynamic.p_filesz = dynamic.p_memsz = static_cast<decltype(dynamic.p_filesz)>(dynamic_size);
  f.Put(phoff, load);
  f.Put(phoff + sizeof load, dynamic);
  return f;
}

// An optional header of either form for an image of one section of size
// bytes after 0x200 bytes of headers, with 16 data directories.
template <typename T> T OptionalHeader(uint16_t magic, uint64_t base, uint32_t size) {
  T o{};
  o.Magic = magic;
  o.ImageBase = static_cast<decltype(o.ImageBase)>(base);
  o.SectionAlignment = 0x1000;
  o.FileAlignment = 0x200;
  o.SizeOfImage = 0x2000 + size;
  o.SizeOfHeaders = 0x200;
  o.NumberOfRvaAndSizes = 16;
  return o;
}

} // namespace

FileImage MakeElf(int bits, ElfHash hash, const std::vector<std::string> &libraries,
                  const std::vector<MadeSymbol> &symbols) {
  return bits == 32 ? MakeElfOf<Elf32Types>(hash, libraries, symbols)
                    : MakeElfOf<Elf64Types>(hash, libraries, symbols);
}

// The headers, then one section, .idata, from file offset 0x200 at address
// 0x1000: the import descriptors, the delay-load descriptors, each
// library's lookup table, the hints and names, the libraries' names.
FileImage MakePe(int bits, const std::vector<MadeSymbol> &symbols, const std::vector<std::string> &delayed) {
  using namespace pe;
  constexpr uint32_t kRaw = 0x200, kRva = 0x1000;
  const bool plus = bits == 64;
  const uint32_t width = plus ? 8 : 4;
  std::vector<std::string> libraries;
  for (const MadeSymbol &s : symbols)
    if (IndexOf(libraries, s.library) == libraries.size()) libraries.push_back(s.library);
  std::vector<std::string> direct;
  for (const std::string &library : libraries)
    if (IndexOf(delayed, library) == delayed.size()) direct.push_back(library);
  FileImage f;
  f.Put(0, IMAGE_DOS_SIGNATURE);
  f.Put(kLfanewOffset, uint32_t{0x40});
  f.Put(0x40, IMAGE_NT_SIGNATURE);
  const size_t optional_size = (plus ? sizeof(IMAGE_OPTIONAL_HEADER64) : sizeof(IMAGE_OPTIONAL_HEADER32)) +
                               16 * sizeof(IMAGE_DATA_DIRECTORY);
  const size_t optional_at = 0x44 + sizeof(IMAGE_FILE_HEADER);
  f.at["file header"] = 0x44;
  f.at["optional header"] = optional_at;
  f.at["sections"] = optional_at + optional_size;
  // The section's contents, laid out by address.
  FileImage s;
  const uint32_t descriptors = 0, delay_descriptors = static_cast<uint32_t>((direct.size() + 1) * 20);
  uint32_t next = delay_descriptors + static_cast<uint32_t>((delayed.size() + 1) * 32);
  std::map<std::string, uint32_t> tables, names;
  for (const std::string &library : libraries) {
    tables[library] = next;
    next += width *
            static_cast<uint32_t>(1 + std::count_if(symbols.begin(), symbols.end(), [&](const MadeSymbol &m) {
                                    return m.library == library;
                                  }));
  }
  s.bytes.resize(next);
  for (const std::string &library : libraries) {
    uint32_t entry = tables[library];
    for (const MadeSymbol &m : symbols) {
      if (m.library != library) continue;
      uint64_t value;
      if (m.name[0] == '#') {
        value = std::stoul(m.name.substr(1)) | (plus ? IMAGE_ORDINAL_FLAG64 : IMAGE_ORDINAL_FLAG32);
      } else {
        s.Align(2);
        value = kRva + s.bytes.size();
        s.Put(s.bytes.size(), uint16_t{0});
        s.Text(m.name);
      }
      if (plus)
        s.Put(entry, value);
      else
        s.Put(entry, static_cast<uint32_t>(value));
      entry += width;
    }
    names[library] = kRva + static_cast<uint32_t>(s.Text(library));
  }
  for (size_t i = 0; i < direct.size(); ++i) {
    const uint32_t table = kRva + tables[direct[i]];
    s.Put(descriptors + 20 * i, IMAGE_IMPORT_DESCRIPTOR{table, 0, 0, names[direct[i]], table});
  }
  for (size_t i = 0; i < delayed.size(); ++i) {
    const uint32_t table = kRva + tables[delayed[i]];
    s.Put(delay_descriptors + 32 * i,
          IMAGE_DELAYLOAD_DESCRIPTOR{dlattrRva, names[delayed[i]], kRva + next, table, table, 0, 0, 0});
  }
  s.Align(16);
  const uint32_t size = static_cast<uint32_t>(s.bytes.size());
  f.at["import descriptors"] = kRaw + descriptors;
  f.at["delay-load descriptors"] = kRaw + delay_descriptors;
  f.bytes.resize(kRaw);
  f.bytes += s.bytes;
  f.Align(0x200);
  f.Put(0x44, IMAGE_FILE_HEADER{plus ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386, 1, 0, 0, 0,
                                static_cast<uint16_t>(optional_size), 0x2102});
  if (plus)
    f.Put(optional_at,
          OptionalHeader<IMAGE_OPTIONAL_HEADER64>(IMAGE_NT_OPTIONAL_HDR64_MAGIC, 0x180000000, size));
  else
    f.Put(optional_at,
          OptionalHeader<IMAGE_OPTIONAL_HEADER32>(IMAGE_NT_OPTIONAL_HDR32_MAGIC, 0x10000000, size));
  const size_t directories = optional_at + optional_size - 16 * sizeof(IMAGE_DATA_DIRECTORY);
  f.at["directories"] = directories;
  if (!direct.empty())
    f.Put(directories + IMAGE_DIRECTORY_ENTRY_IMPORT * 8,
          IMAGE_DATA_DIRECTORY{kRva + descriptors, static_cast<uint32_t>((direct.size() + 1) * 20)});
  if (!delayed.empty())
    f.Put(directories + IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT * 8,
          IMAGE_DATA_DIRECTORY{kRva + delay_descriptors, static_cast<uint32_t>((delayed.size() + 1) * 32)});
  IMAGE_SECTION_HEADER section{};
  std::memcpy(section.Name, ".idata", 6);
  section.VirtualSize = size;
  section.VirtualAddress = kRva;
  section.SizeOfRawData = static_cast<uint32_t>(f.bytes.size() - kRaw);
  section.PointerToRawData = kRaw;
  section.Characteristics = 0xC0000040;
  f.Put(f.at["sections"], section);
  return f;
}

// The header, one command per library and the symbol table's, then the
// symbols and their names.
FileImage MakeMachO(bool two_level, const std::vector<std::string> &libraries,
                    const std::vector<MadeSymbol> &symbols) {
  using namespace macho;
  FileImage f;
  size_t offset = sizeof(mach_header_64);
  for (const std::string &library : libraries) {
    const uint32_t size = static_cast<uint32_t>((sizeof(dylib_command) + library.size() + 1 + 7) / 8 * 8);
    f.at["library " + library] = offset;
    f.bytes.resize(offset + size);
    f.Put(offset,
          dylib_command{LC_LOAD_DYLIB, size,
                        dylib{lc_str{static_cast<uint32_t>(sizeof(dylib_command))}, 0, 0x10000, 0x10000}});
    std::memcpy(&f.bytes[offset + sizeof(dylib_command)], library.c_str(), library.size());
    offset += size;
  }
  f.at["symtab"] = offset;
  offset += sizeof(symtab_command);
  f.bytes.resize(offset);
  f.Align(8);
  const uint32_t symoff = static_cast<uint32_t>(f.bytes.size());
  f.bytes.resize(symoff + symbols.size() * sizeof(nlist_64));
  const uint32_t stroff = static_cast<uint32_t>(f.bytes.size());
  f.Text(" ");
  for (size_t i = 0; i < symbols.size(); ++i) {
    const MadeSymbol &m = symbols[i];
    nlist_64 symbol{};
    symbol.n_strx = static_cast<uint32_t>(f.Text(m.name) - stroff);
    symbol.n_type = static_cast<uint8_t>(N_EXT | (m.defined ? N_SECT : N_UNDF));
    symbol.n_sect = m.defined ? 1 : 0;
    const size_t ordinal = m.library.empty() ? DYNAMIC_LOOKUP_ORDINAL : IndexOf(libraries, m.library) + 1;
    symbol.n_desc = static_cast<uint16_t>((m.defined ? 0 : ordinal << 8) | (m.weak ? N_WEAK_REF : 0));
    symbol.n_value = m.defined ? 0x1000 : 0;
    f.Put(symoff + i * sizeof symbol, symbol);
  }
  const uint32_t strsize = static_cast<uint32_t>(f.bytes.size() - stroff);
  f.Put(f.at["symtab"], symtab_command{LC_SYMTAB, sizeof(symtab_command), symoff,
                                       static_cast<uint32_t>(symbols.size()), stroff, strsize});
  f.at["symbols"] = symoff;
  f.Put(0, mach_header_64{
               MH_MAGIC_64, CPU_TYPE_X86_64, 3, MH_DYLIB, static_cast<uint32_t>(libraries.size() + 1),
               static_cast<uint32_t>(f.at["symtab"] + sizeof(symtab_command) - sizeof(mach_header_64)),
               two_level ? MH_TWOLEVEL : 0u, 0});
  return f;
}

} // namespace orvane::test
