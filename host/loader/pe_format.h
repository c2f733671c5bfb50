// The parts of the PE file format that tell a module's processor and what
// it imports, as the format names them: the MS-DOS stub's signature and its
// pointer to the PE header, the file header, both optional headers (PE32
// and PE32+) with their data directories, the section table, and the
// import and delay-load import directories.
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

// The file header, after the signature.
struct IMAGE_FILE_HEADER {
  uint16_t Machine;
  uint16_t NumberOfSections;
  uint32_t TimeDateStamp;
  uint32_t PointerToSymbolTable;
  uint32_t NumberOfSymbols;
  uint16_t SizeOfOptionalHeader;
  uint16_t Characteristics;
};

// The optional header's Magic: PE32 (32-bit images) or PE32+ (64-bit).
constexpr uint16_t IMAGE_NT_OPTIONAL_HDR32_MAGIC = 0x10B;
constexpr uint16_t IMAGE_NT_OPTIONAL_HDR64_MAGIC = 0x20B;

// The optional headers up to their data directories.
struct IMAGE_OPTIONAL_HEADER32 {
  uint16_t Magic;
  uint8_t MajorLinkerVersion;
  uint8_t MinorLinkerVersion;
  uint32_t SizeOfCode;
  uint32_t SizeOfInitializedData;
  uint32_t SizeOfUninitializedData;
  uint32_t AddressOfEntryPoint;
  uint32_t BaseOfCode;
  uint32_t BaseOfData;
  uint32_t ImageBase;
  uint32_t SectionAlignment;
  uint32_t FileAlignment;
  uint16_t MajorOperatingSystemVersion;
  uint16_t MinorOperatingSystemVersion;
  uint16_t MajorImageVersion;
  uint16_t MinorImageVersion;
  uint16_t MajorSubsystemVersion;
  uint16_t MinorSubsystemVersion;
  uint32_t Win32VersionValue;
  uint32_t SizeOfImage;
  uint32_t SizeOfHeaders;
  uint32_t CheckSum;
  uint16_t Subsystem;
  uint16_t DllCharacteristics;
  uint32_t SizeOfStackReserve;
  uint32_t SizeOfStackCommit;
  uint32_t SizeOfHeapReserve;
  uint32_t SizeOfHeapCommit;
  uint32_t LoaderFlags;
  uint32_t NumberOfRvaAndSizes;
};

struct IMAGE_OPTIONAL_HEADER64 {
  uint16_t Magic;
  uint8_t MajorLinkerVersion;
  uint8_t MinorLinkerVersion;
  uint32_t SizeOfCode;
  uint32_t SizeOfInitializedData;
  uint32_t SizeOfUninitializedData;
  uint32_t AddressOfEntryPoint;
  uint32_t BaseOfCode;
  uint64_t ImageBase;
  uint32_t SectionAlignment;
  uint32_t FileAlignment;
  uint16_t MajorOperatingSystemVersion;
  uint16_t MinorOperatingSystemVersion;
  uint16_t MajorImageVersion;
  uint16_t MinorImageVersion;
  uint16_t MajorSubsystemVersion;
  uint16_t MinorSubsystemVersion;
  uint32_t Win32VersionValue;
  uint32_t SizeOfImage;
  uint32_t SizeOfHeaders;
  uint32_t CheckSum;
  uint16_t Subsystem;
  uint16_t DllCharacteristics;
  uint64_t SizeOfStackReserve;
  uint64_t SizeOfStackCommit;
  uint64_t SizeOfHeapReserve;
  uint64_t SizeOfHeapCommit;
  uint32_t LoaderFlags;
  uint32_t NumberOfRvaAndSizes;
};

// The data directories after the optional header, by index.
struct IMAGE_DATA_DIRECTORY {
  uint32_t VirtualAddress;
  uint32_t Size;
};
constexpr uint32_t IMAGE_DIRECTORY_ENTRY_IMPORT = 1;
constexpr uint32_t IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT = 13;

struct IMAGE_SECTION_HEADER {
  char Name[8];
  uint32_t VirtualSize;
  uint32_t VirtualAddress;
  uint32_t SizeOfRawData;
  uint32_t PointerToRawData;
  uint32_t PointerToRelocations;
  uint32_t PointerToLinenumbers;
  uint16_t NumberOfRelocations;
  uint16_t NumberOfLinenumbers;
  uint32_t Characteristics;
};

// One library's imports; the table ends with an entry of zeros.
struct IMAGE_IMPORT_DESCRIPTOR {
  uint32_t OriginalFirstThunk; // the lookup table, or 0 to read FirstThunk's
  uint32_t TimeDateStamp;
  uint32_t ForwarderChain;
  uint32_t Name;
  uint32_t FirstThunk;
};

// One library a module loads at its first call into it; the table ends with
// an entry of zeros. Its addresses are relative to the image where
// Attributes has dlattrRva, else (the first form) virtual addresses.
struct IMAGE_DELAYLOAD_DESCRIPTOR {
  uint32_t Attributes;
  uint32_t DllNameRVA;
  uint32_t ModuleHandleRVA;
  uint32_t ImportAddressTableRVA;
  uint32_t ImportNameTableRVA;
  uint32_t BoundImportAddressTableRVA;
  uint32_t UnloadInformationTableRVA;
  uint32_t TimeDateStamp;
};
constexpr uint32_t dlattrRva = 0x1;

// A lookup table's entries: by ordinal where the top bit is set, else the
// address of a hint and a name; the table ends with 0.
constexpr uint32_t IMAGE_ORDINAL_FLAG32 = 0x80000000u;
constexpr uint64_t IMAGE_ORDINAL_FLAG64 = 0x8000000000000000ull;
struct IMAGE_IMPORT_BY_NAME_start {
  uint16_t Hint; // then the name, ending with a NUL
};

static_assert(sizeof(IMAGE_FILE_HEADER) == 20, "IMAGE_FILE_HEADER is 20 bytes");
static_assert(sizeof(IMAGE_OPTIONAL_HEADER32) == 96, "IMAGE_OPTIONAL_HEADER32 is 96 bytes");
static_assert(sizeof(IMAGE_OPTIONAL_HEADER64) == 112, "IMAGE_OPTIONAL_HEADER64 is 112 bytes");
static_assert(sizeof(IMAGE_DATA_DIRECTORY) == 8, "IMAGE_DATA_DIRECTORY is 8 bytes");
static_assert(sizeof(IMAGE_SECTION_HEADER) == 40, "IMAGE_SECTION_HEADER is 40 bytes");
static_assert(sizeof(IMAGE_IMPORT_DESCRIPTOR) == 20, "IMAGE_IMPORT_DESCRIPTOR is 20 bytes");
static_assert(sizeof(IMAGE_DELAYLOAD_DESCRIPTOR) == 32, "IMAGE_DELAYLOAD_DESCRIPTOR is 32 bytes");

} // namespace orvane::pe

#endif
