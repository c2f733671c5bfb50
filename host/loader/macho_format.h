// The parts of the Mach-O file format that the host's mapper and its reader
// of imports read, as the format names them: the 64-bit header, the load
// commands, the libraries a file links, symbol table entries and rebase
// opcodes.
#ifndef ORVANE_HOST_LOADER_MACHO_FORMAT_H
#define ORVANE_HOST_LOADER_MACHO_FORMAT_H

#include <cstdint>

namespace orvane::macho {

constexpr uint32_t MH_MAGIC_64 = 0xFEEDFACF;
constexpr uint32_t CPU_TYPE_X86_64 = 0x01000007;
constexpr uint32_t MH_DYLIB = 6;
// Header flags: each undefined symbol names the library it comes from.
constexpr uint32_t MH_TWOLEVEL = 0x80;

struct mach_header_64 {
  uint32_t magic;
  uint32_t cputype;
  uint32_t cpusubtype;
  uint32_t filetype;
  uint32_t ncmds;
  uint32_t sizeofcmds;
  uint32_t flags;
  uint32_t reserved;
};

// Load commands.
constexpr uint32_t LC_SYMTAB = 0x2;
constexpr uint32_t LC_SEGMENT_64 = 0x19;
constexpr uint32_t LC_DYLD_INFO = 0x22;
constexpr uint32_t LC_DYLD_INFO_ONLY = 0x80000022;
constexpr uint32_t LC_DYLD_CHAINED_FIXUPS = 0x80000034;
// The commands that name a library the file links.
constexpr uint32_t LC_LOAD_DYLIB = 0xC;
constexpr uint32_t LC_LOAD_WEAK_DYLIB = 0x80000018;
constexpr uint32_t LC_REEXPORT_DYLIB = 0x8000001F;
constexpr uint32_t LC_LAZY_LOAD_DYLIB = 0x20;
constexpr uint32_t LC_LOAD_UPWARD_DYLIB = 0x80000023;

// The common prefix of each command; cmdsize covers the whole command and gives the step to the
// next.
struct load_command {
  uint32_t cmd;
  uint32_t cmdsize;
};

// A library a file links: its name lies inside the command, name.offset
// bytes from its start.
struct lc_str {
  uint32_t offset;
};
struct dylib {
  lc_str name;
  uint32_t timestamp;
  uint32_t current_version;
  uint32_t compatibility_version;
};
struct dylib_command {
  uint32_t cmd;
  uint32_t cmdsize;
  struct dylib dylib;
};

// Protections of a segment.
constexpr uint32_t VM_PROT_READ = 0x1;
constexpr uint32_t VM_PROT_WRITE = 0x2;
constexpr uint32_t VM_PROT_EXECUTE = 0x4;

struct segment_command_64 {
  uint32_t cmd;
  uint32_t cmdsize;
  // A 16-character name fills the array and leaves no NUL, so reads need a length limit.
  char segname[16];
  uint64_t vmaddr;
  uint64_t vmsize;
  uint64_t fileoff;
  // May be smaller than vmsize; the remaining memory is zero-filled.
  uint64_t filesize;
  uint32_t maxprot;
  uint32_t initprot;
  uint32_t nsects;
  uint32_t flags;
};

struct symtab_command {
  uint32_t cmd;
  uint32_t cmdsize;
  uint32_t symoff;
  uint32_t nsyms;
  uint32_t stroff;
  uint32_t strsize;
};

struct dyld_info_command {
  uint32_t cmd;
  uint32_t cmdsize;
  uint32_t rebase_off;
  uint32_t rebase_size;
  uint32_t bind_off;
  uint32_t bind_size;
  uint32_t weak_bind_off;
  uint32_t weak_bind_size;
  uint32_t lazy_bind_off;
  uint32_t lazy_bind_size;
  uint32_t export_off;
  uint32_t export_size;
};

// Symbol table entries: n_type's bits, and the kinds N_TYPE selects.
constexpr uint8_t N_STAB = 0xE0;
constexpr uint8_t N_EXT = 0x01;
constexpr uint8_t N_TYPE = 0x0E;
constexpr uint8_t N_UNDF = 0x00;
constexpr uint8_t N_PBUD = 0x0C;
constexpr uint8_t N_SECT = 0x0E;
// n_desc of an undefined symbol: a weak reference, left null where no
// library defines it, and in its high byte the library it comes from, in a
// two-level namespace: 1 for the first library the load commands name,
// and these.
constexpr uint16_t N_WEAK_REF = 0x0040;
constexpr uint8_t SELF_LIBRARY_ORDINAL = 0x0;
constexpr uint8_t DYNAMIC_LOOKUP_ORDINAL = 0xFE;
constexpr uint8_t EXECUTABLE_ORDINAL = 0xFF;
constexpr uint8_t GET_LIBRARY_ORDINAL(uint16_t n_desc) { return static_cast<uint8_t>(n_desc >> 8); }

struct nlist_64 {
  uint32_t n_strx;
  uint8_t n_type;
  uint8_t n_sect;
  uint16_t n_desc;
  uint64_t n_value;
};

// Rebase opcodes: the high nibble is the opcode, the low one its immediate.
constexpr uint8_t REBASE_OPCODE_MASK = 0xF0;
// Byte 0x53 splits into opcode 0x50 and immediate 3: rebase three consecutive pointers.
constexpr uint8_t REBASE_IMMEDIATE_MASK = 0x0F;
constexpr uint8_t REBASE_OPCODE_DONE = 0x00;
constexpr uint8_t REBASE_OPCODE_SET_TYPE_IMM = 0x10;
constexpr uint8_t REBASE_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB = 0x20;
constexpr uint8_t REBASE_OPCODE_ADD_ADDR_ULEB = 0x30;
// The immediate counts pointers, not bytes: 0x42 advances the address by 2 * 8 = 16.
constexpr uint8_t REBASE_OPCODE_ADD_ADDR_IMM_SCALED = 0x40;
constexpr uint8_t REBASE_OPCODE_DO_REBASE_IMM_TIMES = 0x50;
constexpr uint8_t REBASE_OPCODE_DO_REBASE_ULEB_TIMES = 0x60;
constexpr uint8_t REBASE_OPCODE_DO_REBASE_ADD_ADDR_ULEB = 0x70;
// Two ULEB128 numbers follow, the count first, then the bytes skipped after each pointer.
constexpr uint8_t REBASE_OPCODE_DO_REBASE_ULEB_TIMES_SKIPPING_ULEB = 0x80;
constexpr uint8_t REBASE_TYPE_POINTER = 1;

static_assert(sizeof(mach_header_64) == 32, "mach_header_64 is 32 bytes");
static_assert(sizeof(load_command) == 8, "load_command is 8 bytes");
static_assert(sizeof(segment_command_64) == 72, "segment_command_64 is 72 bytes");
static_assert(sizeof(symtab_command) == 24, "symtab_command is 24 bytes");
static_assert(sizeof(dyld_info_command) == 48, "dyld_info_command is 48 bytes");
static_assert(sizeof(nlist_64) == 16, "nlist_64 is 16 bytes");
static_assert(sizeof(dylib_command) == 24, "dylib_command is 24 bytes");

} // namespace orvane::macho

#endif
