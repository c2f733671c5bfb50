// The parts of the ELF file format that tell a module's processor and what
// it imports, as the format names them: the file header, the program
// headers, the dynamic section's entries, dynamic symbols, the hash tables
// that count them, and the versions that tie a symbol to a library; in
// their 32- and 64-bit forms, little-endian.
#ifndef ORVANE_HOST_LOADER_ELF_FORMAT_H
#define ORVANE_HOST_LOADER_ELF_FORMAT_H

#include <cstdint>

namespace orvane::elf {

// The first four bytes of e_ident.
constexpr char ELFMAG[] = "\x7F"
                          "ELF";
constexpr unsigned SELFMAG = 4;
constexpr unsigned EI_NIDENT = 16;
// e_ident's class and data encoding.
constexpr unsigned EI_CLASS = 4;
constexpr unsigned EI_DATA = 5;
constexpr unsigned char ELFCLASS32 = 1;
constexpr unsigned char ELFCLASS64 = 2;
constexpr unsigned char ELFDATA2LSB = 1;

// The header's first fields, the same in 32- and 64-bit files.
struct Elf_Ehdr_start {
  unsigned char e_ident[EI_NIDENT];
  uint16_t e_type;
  uint16_t e_machine;
};

// Processors (e_machine).
constexpr uint16_t EM_386 = 3;
constexpr uint16_t EM_X86_64 = 62;

struct Elf32_Ehdr {
  unsigned char e_ident[EI_NIDENT];
  uint16_t e_type;
  uint16_t e_machine;
  uint32_t e_version;
  uint32_t e_entry;
  uint32_t e_phoff;
  uint32_t e_shoff;
  uint32_t e_flags;
  uint16_t e_ehsize;
  uint16_t e_phentsize;
  uint16_t e_phnum;
  uint16_t e_shentsize;
  uint16_t e_shnum;
  uint16_t e_shstrndx;
};

struct Elf64_Ehdr {
  unsigned char e_ident[EI_NIDENT];
  uint16_t e_type;
  uint16_t e_machine;
  uint32_t e_version;
  uint64_t e_entry;
  uint64_t e_phoff;
  uint64_t e_shoff;
  uint32_t e_flags;
  uint16_t e_ehsize;
  uint16_t e_phentsize;
  uint16_t e_phnum;
  uint16_t e_shentsize;
  uint16_t e_shnum;
  uint16_t e_shstrndx;
};

// e_phnum's value when the count does not fit, and lies in section 0.
constexpr uint16_t PN_XNUM = 0xFFFF;

// Program headers: the segments the loader maps, and the dynamic one.
constexpr uint32_t PT_LOAD = 1;
constexpr uint32_t PT_DYNAMIC = 2;

struct Elf32_Phdr {
  uint32_t p_type;
  uint32_t p_offset;
  uint32_t p_vaddr;
  uint32_t p_paddr;
  uint32_t p_filesz;
  uint32_t p_memsz;
  uint32_t p_flags;
  uint32_t p_align;
};

struct Elf64_Phdr {
  uint32_t p_type;
  uint32_t p_flags;
  uint64_t p_offset;
  uint64_t p_vaddr;
  uint64_t p_paddr;
  uint64_t p_filesz;
  uint64_t p_memsz;
  uint64_t p_align;
};

// The dynamic section's entries.
struct Elf32_Dyn {
  int32_t d_tag;
  uint32_t d_val;
};

struct Elf64_Dyn {
  int64_t d_tag;
  uint64_t d_val;
};

constexpr int64_t DT_NULL = 0;
constexpr int64_t DT_NEEDED = 1;
constexpr int64_t DT_HASH = 4;
constexpr int64_t DT_STRTAB = 5;
constexpr int64_t DT_SYMTAB = 6;
constexpr int64_t DT_STRSZ = 10;
constexpr int64_t DT_SYMENT = 11;
constexpr int64_t DT_GNU_HASH = 0x6FFFFEF5;
constexpr int64_t DT_VERSYM = 0x6FFFFFF0;
constexpr int64_t DT_VERNEED = 0x6FFFFFFE;
constexpr int64_t DT_VERNEEDNUM = 0x6FFFFFFF;

// Dynamic symbols.
struct Elf32_Sym {
  uint32_t st_name;
  uint32_t st_value;
  uint32_t st_size;
  unsigned char st_info;
  unsigned char st_other;
  uint16_t st_shndx;
};

struct Elf64_Sym {
  uint32_t st_name;
  unsigned char st_info;
  unsigned char st_other;
  uint16_t st_shndx;
  uint64_t st_value;
  uint64_t st_size;
};

constexpr uint16_t SHN_UNDEF = 0;
constexpr unsigned char STB_GLOBAL = 1;
constexpr unsigned char STB_WEAK = 2;
constexpr unsigned char ELF_ST_BIND(unsigned char info) { return info >> 4; }

// The System V hash table's head: its chain has one entry per symbol.
struct Elf_Hash_Header {
  uint32_t nbucket;
  uint32_t nchain;
};

// The GNU hash table's head, before its bloom filter (words of the file's
// class), its buckets and its chains. Symbols below symoffset are in no
// chain; each chain ends with an entry whose lowest bit is set.
struct Elf_GnuHash_Header {
  uint32_t nbuckets;
  uint32_t symoffset;
  uint32_t bloom_size;
  uint32_t bloom_shift;
};

// Version needs: for each library, the versions of its symbols this file
// uses; a symbol's entry of the DT_VERSYM table names one by its vna_other.
// The same in 32- and 64-bit files.
struct Elf_Verneed {
  uint16_t vn_version;
  uint16_t vn_cnt;
  uint32_t vn_file;
  uint32_t vn_aux;
  uint32_t vn_next;
};

struct Elf_Vernaux {
  uint32_t vna_hash;
  uint16_t vna_flags;
  uint16_t vna_other;
  uint32_t vna_name;
  uint32_t vna_next;
};

// A DT_VERSYM entry's index, without its hidden bit; 0 and 1 name no version.
constexpr uint16_t VERSYM_VERSION = 0x7FFF;
constexpr uint16_t VER_NDX_GLOBAL = 1;

static_assert(sizeof(Elf_Ehdr_start) == 20, "e_machine ends at byte 20");
static_assert(sizeof(Elf32_Ehdr) == 52, "Elf32_Ehdr is 52 bytes");
static_assert(sizeof(Elf64_Ehdr) == 64, "Elf64_Ehdr is 64 bytes");
static_assert(sizeof(Elf32_Phdr) == 32, "Elf32_Phdr is 32 bytes");
static_assert(sizeof(Elf64_Phdr) == 56, "Elf64_Phdr is 56 bytes");
static_assert(sizeof(Elf32_Dyn) == 8, "Elf32_Dyn is 8 bytes");
static_assert(sizeof(Elf64_Dyn) == 16, "Elf64_Dyn is 16 bytes");
static_assert(sizeof(Elf32_Sym) == 16, "Elf32_Sym is 16 bytes");
static_assert(sizeof(Elf64_Sym) == 24, "Elf64_Sym is 24 bytes");
static_assert(sizeof(Elf_Verneed) == 16, "Elf_Verneed is 16 bytes");
static_assert(sizeof(Elf_Vernaux) == 16, "Elf_Vernaux is 16 bytes");

} // namespace orvane::elf

#endif
