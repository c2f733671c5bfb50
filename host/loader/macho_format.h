// The parts of the Mach-O file format that the host's mapper reads, as the
// format names them: the 64-bit header, the load commands, symbol table
// entries and rebase opcodes.
#ifndef ORVANE_HOST_LOADER_MACHO_FORMAT_H
#define ORVANE_HOST_LOADER_MACHO_FORMAT_H

#include <cstdint>

namespace orvane::macho {

// Describes the records and codes needed to walk a 64-bit Mach-O library: a header, then ncmds
// load commands, each starting with cmd and cmdsize, which lead to segments, symbols and rebase
// opcodes. The mapper copies these structs straight from file bytes, so field order and widths
// must match the format exactly.
constexpr uint32_t MH_MAGIC_64 = 0xFEEDFACF;
constexpr uint32_t CPU_TYPE_X86_64 = 0x01000007;
constexpr uint32_t MH_DYLIB = 6;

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
// The same command with the high bit set; both share the layout of dyld_info_command.
constexpr uint32_t LC_DYLD_INFO_ONLY = 0x80000022;
constexpr uint32_t LC_DYLD_CHAINED_FIXUPS = 0x80000034;

// The common prefix of each command; cmdsize covers the whole command and gives the step to the
// next.
struct load_command {
  uint32_t cmd;
  uint32_t cmdsize;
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

// Symbol table entries.
constexpr uint8_t N_EXT = 0x01;
constexpr uint8_t N_TYPE = 0x0E;
// Compared after masking with N_TYPE: n_type 0x0F has N_EXT set and masks to 0x0E, so it is
// external and defined in a section.
constexpr uint8_t N_SECT = 0x0E;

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

} // namespace orvane::macho

#endif
