// The parts of the ELF file format that tell a module's processor, as the
// format names them: the start of the file header.
#ifndef ORVANE_HOST_LOADER_ELF_FORMAT_H
#define ORVANE_HOST_LOADER_ELF_FORMAT_H

#include <cstdint>

namespace orvane::elf {

// The first four bytes of e_ident.
constexpr char ELFMAG[] = "\x7F"
                          "ELF";
constexpr unsigned SELFMAG = 4;
constexpr unsigned EI_NIDENT = 16;

// The header's first fields, the same in 32- and 64-bit files.
struct Elf_Ehdr_start {
  unsigned char e_ident[EI_NIDENT];
  uint16_t e_type;
  uint16_t e_machine;
};

// Processors (e_machine).
constexpr uint16_t EM_386 = 3;
constexpr uint16_t EM_X86_64 = 62;

static_assert(sizeof(Elf_Ehdr_start) == 20, "e_machine ends at byte 20");

} // namespace orvane::elf

#endif
