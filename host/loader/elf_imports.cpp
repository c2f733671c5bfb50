// An ELF module's imports, as the dynamic linker finds them: the program
// headers' loadable segments map its addresses to the file, the dynamic
// segment names the libraries it needs, its symbol table, string table and
// hash table, and the undefined symbols of that table are what it takes
// from elsewhere. A symbol's version, where it has one, names the library
// it is to come from; without one, the linker takes it from whichever
// library it finds it in first. 32- and 64-bit files, little-endian.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>

#include "loader/elf_format.h"
#include "loader/import_reading.h"

namespace orvane {

namespace {

using namespace elf;

struct Elf32 {
  using Ehdr = Elf32_Ehdr;
  using Phdr = Elf32_Phdr;
  using Dyn = Elf32_Dyn;
  using Sym = Elf32_Sym;
  using Word = uint32_t; // the bloom filter's words
};

struct Elf64 {
  using Ehdr = Elf64_Ehdr;
  using Phdr = Elf64_Phdr;
  using Dyn = Elf64_Dyn;
  using Sym = Elf64_Sym;
  using Word = uint64_t;
};

// The tags of the dynamic section this reader reads besides DT_NEEDED.
constexpr int64_t kReadTags[] = {DT_HASH,     DT_STRTAB, DT_SYMTAB,  DT_STRSZ,     DT_SYMENT,
                                 DT_GNU_HASH, DT_VERSYM, DT_VERNEED, DT_VERNEEDNUM};

// What the dynamic section gives of those tags; the last of each counts, as
// the dynamic linker takes it.
struct DynamicInfo {
  std::vector<uint64_t> needed; // string table offsets, in the file's order
  std::optional<uint64_t> values[std::size(kReadTags)];

  // Keeps value where tag is one of kReadTags.
  void Set(int64_t tag, uint64_t value) {
    for (size_t i = 0; i < std::size(kReadTags); ++i)
      if (kReadTags[i] == tag) values[i] = value;
  }
  std::optional<uint64_t> Get(int64_t tag) const {
    for (size_t i = 0; i < std::size(kReadTags); ++i)
      if (kReadTags[i] == tag) return values[i];
    return std::nullopt;
  }
};

template <class Class> class ElfImports {
public:
  explicit ElfImports(const FileBytes &file) : file_(file), list_(file) {}

  ModuleImports Read() {
    const typename Class::Ehdr header = file_.Read<typename Class::Ehdr>(0, "the file header");
    if (header.e_ident[EI_DATA] != ELFDATA2LSB)
      throw FileFormatError("is not little-endian, which is all this reader reads");
    const std::optional<typename Class::Phdr> dynamic = MapSegments(header);
    if (!dynamic) return list_.Take();
    const DynamicInfo info = ReadDynamic(*dynamic);
    ReadStringTable(info);
    for (const uint64_t name : info.needed) list_.AddLibrary(StringAt(name, "a needed library's name"));
    ReadSymbols(info);
    return list_.Take();
  }

private:
  // Maps the loadable segments; answers the dynamic one, where there is one.
  std::optional<typename Class::Phdr> MapSegments(const typename Class::Ehdr &header) {
    using Phdr = typename Class::Phdr;
    if (header.e_phnum == PN_XNUM)
      throw FileFormatError("counts its program headers in section 0, which this reader does not read");
    if (header.e_phnum > 0 && header.e_phentsize != sizeof(Phdr))
      throw FileFormatError("has program headers of " + std::to_string(header.e_phentsize) +
                            " bytes, where its class has " + std::to_string(sizeof(Phdr)));
    const uint8_t *table =
        file_.Range(header.e_phoff, uint64_t{header.e_phnum} * sizeof(Phdr), "the program headers");
    std::optional<Phdr> dynamic;
    std::optional<unsigned> dynamic_at;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
      Phdr segment;
      std::memcpy(&segment, table + uint64_t{i} * sizeof segment, sizeof segment);
      const std::string where = "program header " + std::to_string(i);
      if (segment.p_type == PT_LOAD) {
        if (segment.p_filesz > segment.p_memsz)
          throw FileFormatError("has the segment of " + where + " larger in the file than in memory");
        map_.Add(file_, segment.p_vaddr, segment.p_filesz, segment.p_offset,
                 "the loadable segment of " + where);
      } else if (segment.p_type == PT_DYNAMIC) {
        if (dynamic_at)
          throw FileFormatError("has a second dynamic segment in " + where +
                                ", after the one in program header " + std::to_string(*dynamic_at));
        dynamic = segment;
        dynamic_at = i;
      }
    }
    map_.Seal();
    return dynamic;
  }

  // The dynamic section's entries up to DT_NULL, read where the file holds
  // the dynamic segment.
  DynamicInfo ReadDynamic(const typename Class::Phdr &segment) {
    using Dyn = typename Class::Dyn;
    const uint64_t count = segment.p_filesz / sizeof(Dyn);
    const uint8_t *entries = file_.Range(segment.p_offset, count * sizeof(Dyn), "the dynamic section");
    DynamicInfo info;
    for (uint64_t i = 0; i < count; ++i) {
      Dyn entry;
      std::memcpy(&entry, entries + i * sizeof entry, sizeof entry);
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_NEEDED) {
        info.needed.push_back(entry.d_val);
        ImportList::RefuseBeyondLimit(info.needed.size(), "dynamic entry " + std::to_string(i));
      } else {
        info.Set(entry.d_tag, entry.d_val);
      }
    }
    return info;
  }

  void ReadStringTable(const DynamicInfo &info) {
    const std::optional<uint64_t> address = info.Get(DT_STRTAB), size = info.Get(DT_STRSZ);
    if (info.needed.empty() && !info.Get(DT_SYMTAB)) return;
    if (!address || !size) throw FileFormatError("has a dynamic section without a string table and its size");
    strings_ = map_.Offset(*address, *size, "the dynamic string table");
    strings_size_ = *size;
  }

  // The name at offset of the dynamic string table.
  std::string StringAt(uint64_t offset, const std::string &what) {
    if (offset >= strings_size_)
      throw FileFormatError("has " + what + " at offset " + std::to_string(offset) +
                            " of its string table, which holds " + std::to_string(strings_size_) + " bytes");
    return list_.Name(strings_ + offset, strings_ + strings_size_, what);
  }

  void ReadSymbols(const DynamicInfo &info) {
    using Sym = typename Class::Sym;
    const std::optional<uint64_t> address = info.Get(DT_SYMTAB);
    if (!address) return;
    if (const std::optional<uint64_t> size = info.Get(DT_SYMENT); size && *size != sizeof(Sym))
      throw FileFormatError("has dynamic symbols of " + std::to_string(*size) +
                            " bytes, where its class has " + std::to_string(sizeof(Sym)));
    const uint64_t count = SymbolCount(info);
    const uint8_t *symbols =
        file_.Range(map_.Offset(*address, count * sizeof(Sym), "the dynamic symbol table"),
                    count * sizeof(Sym), "the dynamic symbol table");
    const uint8_t *versions = nullptr;
    if (const std::optional<uint64_t> versym = info.Get(DT_VERSYM))
      versions = file_.Range(map_.Offset(*versym, count * 2, "the symbols' versions"), count * 2,
                             "the symbols' versions");
    const std::map<uint16_t, uint64_t> libraries = VersionLibraries(info);
    // Symbol 0 is the null symbol.
    for (uint64_t i = 1; i < count; ++i) {
      Sym symbol;
      std::memcpy(&symbol, symbols + i * sizeof symbol, sizeof symbol);
      const unsigned char binding = ELF_ST_BIND(symbol.st_info);
      if (symbol.st_shndx != SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      const std::string where = "dynamic symbol " + std::to_string(i);
      ImportedFunction function{StringAt(symbol.st_name, "the name of " + where), "", binding == STB_WEAK};
      if (versions != nullptr) {
        uint16_t version;
        std::memcpy(&version, versions + i * 2, sizeof version);
        version &= VERSYM_VERSION;
        if (version > VER_NDX_GLOBAL) {
          const auto library = libraries.find(version);
          if (library == libraries.end())
            throw FileFormatError("gives " + where + " version " + std::to_string(version) +
                                  ", which no library's version needs name");
          function.library = LibraryName(library->second);
        }
      }
      list_.AddFunction(std::move(function));
    }
  }

  // How many dynamic symbols there are: the System V hash table's chain has
  // one entry per symbol; the GNU one's last chain ends at the last symbol.
  uint64_t SymbolCount(const DynamicInfo &info) const {
    if (const std::optional<uint64_t> hash = info.Get(DT_HASH))
      return file_
          .Read<Elf_Hash_Header>(map_.Offset(*hash, sizeof(Elf_Hash_Header), "the hash table"),
                                 "the hash table")
          .nchain;
    const std::optional<uint64_t> gnu = info.Get(DT_GNU_HASH);
    if (!gnu) throw FileFormatError("has dynamic symbols but no hash table that counts them");
    const Elf_GnuHash_Header head = file_.Read<Elf_GnuHash_Header>(
        map_.Offset(*gnu, sizeof(Elf_GnuHash_Header), "the GNU hash table"), "the GNU hash table");
    const uint64_t buckets_at =
        Advance(Advance(*gnu, sizeof head, "the GNU hash table's bloom filter"),
                uint64_t{head.bloom_size} * sizeof(typename Class::Word), "the GNU hash table's buckets");
    const uint64_t bucket_bytes = uint64_t{head.nbuckets} * 4;
    const uint8_t *buckets =
        file_.Range(map_.Offset(buckets_at, bucket_bytes, "the GNU hash table's buckets"), bucket_bytes,
                    "the GNU hash table's buckets");
    uint32_t last = 0; // the highest symbol a bucket starts with
    for (uint32_t b = 0; b < head.nbuckets; ++b) {
      uint32_t first;
      std::memcpy(&first, buckets + uint64_t{b} * 4, sizeof first);
      last = std::max(last, first);
    }
    if (last == 0) return head.symoffset;
    if (last < head.symoffset)
      throw FileFormatError("has a GNU hash bucket that starts at symbol " + std::to_string(last) +
                            ", below the first hashed symbol, " + std::to_string(head.symoffset));
    // The chain of the last bucket runs to the last symbol.
    const uint64_t chains_at = Advance(buckets_at, bucket_bytes, "the GNU hash table's chains");
    const uint64_t entry_at =
        Advance(chains_at, uint64_t{last - head.symoffset} * 4, "the GNU hash table's last chain");
    const auto [from, end] = map_.Span(entry_at, "the GNU hash table's last chain");
    for (uint64_t offset = from, symbol = last; end - offset >= 4; offset += 4, ++symbol) {
      const uint32_t hash = file_.Read<uint32_t>(offset, "the GNU hash table's last chain");
      if ((hash & 1) != 0) return symbol + 1;
    }
    throw FileFormatError(
        "has a GNU hash chain that does not end before its segment does (the chain at address " +
        Hex(entry_at) + ")");
  }

  // For each version index the version needs give, the string table offset
  // of the library's name. Each record lies after the one before it, and
  // the records read are bounded by what the file could hold.
  std::map<uint16_t, uint64_t> VersionLibraries(const DynamicInfo &info) const {
    std::map<uint16_t, uint64_t> libraries;
    const std::optional<uint64_t> first = info.Get(DT_VERNEED);
    if (!first) return libraries;
    const uint64_t needs = info.Get(DT_VERNEEDNUM).value_or(0);
    uint64_t records_left = file_.size() / sizeof(Elf_Verneed);
    auto read = [&](auto record, uint64_t address, const std::string &what) {
      if (records_left-- == 0)
        throw FileFormatError("has more version needs than the file holds (" + what + ")");
      return file_.Read<decltype(record)>(map_.Offset(address, sizeof record, what), what);
    };
    uint64_t address = *first;
    for (uint64_t n = 0; n < needs; ++n) {
      const std::string where = "version need " + std::to_string(n);
      const Elf_Verneed need = read(Elf_Verneed{}, address, where);
      uint64_t aux = Advance(address, need.vn_aux, where);
      for (uint16_t a = 0; a < need.vn_cnt; ++a) {
        const Elf_Vernaux version = read(Elf_Vernaux{}, aux, "version " + std::to_string(a) + " of " + where);
        libraries[version.vna_other & VERSYM_VERSION] = need.vn_file;
        if (version.vna_next == 0) break;
        aux = Advance(aux, version.vna_next, where);
      }
      if (need.vn_next == 0) break;
      address = Advance(address, need.vn_next, where);
    }
    return libraries;
  }

  // The name of a library a version need names, read once however many
  // symbols name it.
  std::string LibraryName(uint64_t offset) {
    auto known = library_names_.find(offset);
    if (known == library_names_.end())
      known = library_names_.emplace(offset, StringAt(offset, "a version need's library name")).first;
    return known->second;
  }

  const FileBytes &file_;
  ImportList list_;
  AddressMap map_;
  uint64_t strings_ = 0, strings_size_ = 0; // the dynamic string table in the file
  std::map<uint64_t, std::string> library_names_;
};

} // namespace

ModuleImports ReadElfImports(const FileBytes &file) {
  const unsigned char type = file.Read<unsigned char>(EI_CLASS, "the file's class");
  if (type == ELFCLASS64) return ElfImports<Elf64>(file).Read();
  if (type == ELFCLASS32) return ElfImports<Elf32>(file).Read();
  throw FileFormatError("has class " + std::to_string(type) + ", neither 32- nor 64-bit");
}

} // namespace orvane
