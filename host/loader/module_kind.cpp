/*
 * Tells a module's format and processor from the first bytes of its file. KindOfModule loads them
 * once into a Head and tries the ELF, Mach-O and PE tests in turn; each checks its signature and
 * hands what it found to Kind, which builds the result. Reads past the loaded bytes give nothing
 * instead of failing, so a short or unreadable file ends up with no kind.
 */
#include "loader/module_kind.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "loader/dynamic_library.h"
#include "loader/elf_format.h"
#include "loader/macho_format.h"
#include "loader/pe_format.h"
#include "support/file_path.h"

namespace orvane {

namespace {

// The bytes a file starts with, as far as they tell its kind.
class Head {
public:
  explicit Head(const std::string &path) : bytes_(4096) {
    std::ifstream file(FilePath(path), std::ios::binary);
    file.read(reinterpret_cast<char *>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    // A file that cannot be opened gives a count of 0, and a short one its own length, so no
    // filler zeros are taken for file contents.
    bytes_.resize(static_cast<size_t>(file.gcount()));
  }

  // The T at offset, or nothing when the file ends before it.
  template <typename T> std::optional<T> At(uint64_t offset) const {
    // The offset is tested first, so that the subtraction cannot wrap. With 4096 bytes, a uint32_t
    // at 4092 fits; at 4094 only 2 bytes are left and the result is empty.
    if (offset > bytes_.size() || sizeof(T) > bytes_.size() - offset) return std::nullopt;
    T value;
    // Copied, not cast, because the offset may not be aligned for T.
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }

  bool StartsWith(const char *magic, size_t size) const {
    return bytes_.size() >= size && std::memcmp(bytes_.data(), magic, size) == 0;
  }

private:
  std::vector<uint8_t> bytes_;
};

// Each processor name starts with a space, to follow the system's name directly: "Linux" becomes
// "Linux x86-64".
ModuleKind Kind(ModuleFormat format, Processor processor, const char *system) {
  const char *name = processor == Processor::X86_64 ? " x86-64"
                     : processor == Processor::X86  ? " x86"
                                                    : " (another processor)";
  return ModuleKind{format, processor, system + std::string(name), DynamicLibrary::Loads(format, processor)};
}

std::optional<ModuleKind> ElfKind(const Head &head) {
  const auto machine = head.At<uint16_t>(offsetof(elf::Elf_Ehdr_start, e_machine));
  if (!head.StartsWith(elf::ELFMAG, elf::SELFMAG) || !machine) return std::nullopt;
  const Processor processor = *machine == elf::EM_X86_64 ? Processor::X86_64
                              : *machine == elf::EM_386  ? Processor::X86
                                                         : Processor::Other;
  return Kind(ModuleFormat::Elf, processor, "Linux");
}

std::optional<ModuleKind> MachOKind(const Head &head) {
  const auto magic = head.At<uint32_t>(offsetof(macho::mach_header_64, magic));
  const auto cputype = head.At<uint32_t>(offsetof(macho::mach_header_64, cputype));
  if (!magic || *magic != macho::MH_MAGIC_64 || !cputype) return std::nullopt;
  // Only the 64-bit magic gets here, so there is no X86 case.
  return Kind(ModuleFormat::MachO, *cputype == macho::CPU_TYPE_X86_64 ? Processor::X86_64 : Processor::Other,
              "macOS");
}

std::optional<ModuleKind> PeKind(const Head &head) {
  const auto dos = head.At<uint16_t>(0);
  // Finding byte 63 proves the whole 64-byte header is there, so the pointer at 0x3C to 0x3F can
  // be read below without a test.
  if (!dos || *dos != pe::IMAGE_DOS_SIGNATURE || !head.At<uint8_t>(pe::kDosHeaderBytes - 1))
    return std::nullopt;
  const uint32_t at = *head.At<uint32_t>(pe::kLfanewOffset);
  // The offset comes from the file and may be near the 32-bit maximum; in 64 bits the sum does not
  // wrap back to the file's start.
  const auto signature = head.At<uint32_t>(uint64_t{at} + offsetof(pe::IMAGE_NT_HEADERS_start, Signature));
  const auto machine = head.At<uint16_t>(uint64_t{at} + offsetof(pe::IMAGE_NT_HEADERS_start, Machine));
  if (!signature || *signature != pe::IMAGE_NT_SIGNATURE || !machine) return std::nullopt;
  const Processor processor = *machine == pe::IMAGE_FILE_MACHINE_AMD64  ? Processor::X86_64
                              : *machine == pe::IMAGE_FILE_MACHINE_I386 ? Processor::X86
                                                                        : Processor::Other;
  return Kind(ModuleFormat::Pe, processor, "Windows");
}

} // namespace

std::optional<ModuleKind> KindOfModule(const std::string &path) {
  const Head head(path);
  if (std::optional<ModuleKind> kind = ElfKind(head)) return kind;
  if (std::optional<ModuleKind> kind = MachOKind(head)) return kind;
  return PeKind(head);
}

} // namespace orvane
