// The parts of the PE file format that tell a module's processor, as the
// format names them: the MS-DOS stub's signature and its pointer to the PE
// header, and the start of that header.
#ifndef ORVANE_HOST_LOADER_PE_FORMAT_H
#define ORVANE_HOST_LOADER_PE_FORMAT_H

#include <cstdint>

namespace orvane::pe {

// "MZ", the MS-DOS header's first two bytes.
constexpr uint16_t IMAGE_DOS_SIGNATURE = 0x5A4D;
// The MS-DOS header is 64 bytes; its last field, e_lfanew, is the offset of
// the PE signature.
constexpr uint32_t kDosHeaderBytes = 0x40;
constexpr uint32_t kLfanewOffset = 0x3C;
// "PE\0\0".
constexpr uint32_t IMAGE_NT_SIGNATURE = 0x00004550;

// The PE signature and the first field of the file header after it.
struct IMAGE_NT_HEADERS_start {
  uint32_t Signature;
  uint16_t Machine;
};

// Processors (Machine).
constexpr uint16_t IMAGE_FILE_MACHINE_I386 = 0x14C;
constexpr uint16_t IMAGE_FILE_MACHINE_AMD64 = 0x8664;

} // namespace orvane::pe

#endif
