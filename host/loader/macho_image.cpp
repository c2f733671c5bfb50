// A loader for macOS x86-64 plug-in modules on x86-64 Linux. A freestanding
// module imports nothing and macOS uses the same calling convention as
// Linux here, so mapping its segments, applying its rebases and finding
// _c4d_main is all it takes to call it. Every offset in the file is checked
// before it is used.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "loader/dynamic_library.h"

namespace orvane {

namespace {

constexpr uint32_t kMagic64 = 0xFEEDFACF;
constexpr uint32_t kCpuX86_64 = 0x01000007;
constexpr uint32_t kFileDylib = 6;
constexpr uint32_t kSegment64 = 0x19;
constexpr uint32_t kSymtab = 0x2;
constexpr uint32_t kDyldInfo = 0x22;
constexpr uint32_t kDyldInfoOnly = 0x80000022;
constexpr uint32_t kChainedFixups = 0x80000034;
constexpr size_t kMaxFileBytes = 64u << 20;

struct Segment {
  uint64_t vmaddr, vmsize, fileoff, filesize;
  uint32_t initprot;
};

class MachOError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Bounds-checked reads of the file's bytes.
class Bytes {
public:
  explicit Bytes(std::vector<uint8_t> data) : data_(std::move(data)) {}
  template <typename T> T Read(uint64_t offset) const {
    if (offset > data_.size() || sizeof(T) > data_.size() - offset)
      throw MachOError("is truncated");
    T value;
    std::memcpy(&value, data_.data() + offset, sizeof value);
    return value;
  }
  const uint8_t *At(uint64_t offset, uint64_t size) const {
    if (offset > data_.size() || size > data_.size() - offset) throw MachOError("is truncated");
    return data_.data() + offset;
  }
  size_t size() const { return data_.size(); }

private:
  std::vector<uint8_t> data_;
};

uint64_t Uleb(const uint8_t *&p, const uint8_t *end) {
  uint64_t value = 0;
  for (int shift = 0; p < end && shift < 64; shift += 7) {
    const uint8_t byte = *p++;
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
  throw MachOError("has a malformed rebase table");
}

class MachOImage final : public DynamicLibrary {
public:
  MachOImage(const std::string &path) { Load(path); }
  ~MachOImage() override {
    if (base_ != nullptr) munmap(base_, span_);
  }
  const void *Identity() const override { return base_; }
  void *Symbol(const char *name) const override {
    const std::string wanted = std::string("_") + name;
    for (const auto &[symbol, address] : exports_)
      if (symbol == wanted) return base_ + (address - low_);
    return nullptr;
  }

private:
  void Load(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), {});
    if (data.size() > kMaxFileBytes) throw MachOError("is too large for a module");
    const Bytes bytes(std::move(data));
    if (bytes.Read<uint32_t>(0) != kMagic64) throw MachOError("is not a 64-bit Mach-O file");
    if (bytes.Read<uint32_t>(4) != kCpuX86_64) throw MachOError("is not for x86-64");
    if (bytes.Read<uint32_t>(12) != kFileDylib) throw MachOError("is not a dynamic library");
    const uint32_t commands = bytes.Read<uint32_t>(16);
    uint64_t offset = 32;
    std::vector<Segment> segments;
    uint32_t rebase_off = 0, rebase_size = 0, symoff = 0, nsyms = 0, stroff = 0, strsize = 0;
    for (uint32_t i = 0; i < commands; ++i) {
      const uint32_t cmd = bytes.Read<uint32_t>(offset);
      const uint32_t cmdsize = bytes.Read<uint32_t>(offset + 4);
      if (cmdsize < 8) throw MachOError("has a malformed load command");
      if (cmd == kSegment64) {
        Segment s{bytes.Read<uint64_t>(offset + 24), bytes.Read<uint64_t>(offset + 32),
                  bytes.Read<uint64_t>(offset + 40), bytes.Read<uint64_t>(offset + 48),
                  bytes.Read<uint32_t>(offset + 60)};
        if (s.filesize > s.vmsize) throw MachOError("has a segment larger in the file than in memory");
        bytes.At(s.fileoff, s.filesize);
        if (s.vmsize > 0) segments.push_back(s);
      } else if (cmd == kDyldInfo || cmd == kDyldInfoOnly) {
        rebase_off = bytes.Read<uint32_t>(offset + 8);
        rebase_size = bytes.Read<uint32_t>(offset + 12);
        if (bytes.Read<uint32_t>(offset + 20) != 0 || bytes.Read<uint32_t>(offset + 28) != 0 ||
            bytes.Read<uint32_t>(offset + 36) != 0)
          throw MachOError("imports symbols from other libraries");
      } else if (cmd == kChainedFixups) {
        throw MachOError("uses chained fixups, which this loader does not apply");
      } else if (cmd == kSymtab) {
        symoff = bytes.Read<uint32_t>(offset + 8);
        nsyms = bytes.Read<uint32_t>(offset + 12);
        stroff = bytes.Read<uint32_t>(offset + 16);
        strsize = bytes.Read<uint32_t>(offset + 20);
      }
      offset += cmdsize;
    }
    if (segments.empty()) throw MachOError("has no segments");
    Map(bytes, segments);
    Rebase(bytes, segments, rebase_off, rebase_size);
    Protect(segments);
    ReadExports(bytes, symoff, nsyms, stroff, strsize);
  }

  void Map(const Bytes &bytes, const std::vector<Segment> &segments) {
    low_ = UINT64_MAX;
    uint64_t high = 0;
    for (const Segment &s : segments) {
      if (s.vmaddr > UINT64_MAX - s.vmsize) throw MachOError("has a segment past the address space");
      low_ = std::min(low_, s.vmaddr);
      high = std::max(high, s.vmaddr + s.vmsize);
    }
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    if (high - low_ > (1u << 30)) throw MachOError("asks for more than 1 GiB of memory");
    span_ = static_cast<size_t>((high - low_ + page - 1) / page * page);
    void *memory = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw MachOError("cannot be mapped");
    base_ = static_cast<uint8_t *>(memory);
    for (const Segment &s : segments)
      std::memcpy(base_ + (s.vmaddr - low_), bytes.At(s.fileoff, s.filesize), s.filesize);
  }

  // The rebase opcodes: every pointer they name moves by the slide.
  void Rebase(const Bytes &bytes, const std::vector<Segment> &segments, uint32_t off,
              uint32_t size) {
    const uint8_t *p = bytes.At(off, size), *end = p + size;
    const uint64_t slide = reinterpret_cast<uint64_t>(base_) - low_;
    uint64_t address = 0;
    bool have_segment = false;
    auto rebase = [&](uint64_t times, uint64_t step) {
      if (!have_segment) throw MachOError("rebases before naming a segment");
      for (uint64_t i = 0; i < times; ++i) {
        if (address < low_ || address - low_ > span_ - 8) throw MachOError("rebases outside its image");
        uint64_t value;
        std::memcpy(&value, base_ + (address - low_), 8);
        value += slide;
        std::memcpy(base_ + (address - low_), &value, 8);
        address += 8 + step;
      }
    };
    while (p < end) {
      const uint8_t opcode = *p & 0xF0, immediate = *p & 0x0F;
      ++p;
      switch (opcode) {
      case 0x00: return; // done
      case 0x10:         // set type: only plain pointers exist on x86-64
        if (immediate != 1) throw MachOError("has a rebase of an unknown kind");
        break;
      case 0x20: { // set segment and offset
        if (immediate >= segments.size()) throw MachOError("rebases in a missing segment");
        address = segments[immediate].vmaddr + Uleb(p, end);
        have_segment = true;
        break;
      }
      case 0x30: address += Uleb(p, end); break;
      case 0x40: address += static_cast<uint64_t>(immediate) * 8; break;
      case 0x50: rebase(immediate, 0); break;
      case 0x60: rebase(Uleb(p, end), 0); break;
      case 0x70: rebase(1, Uleb(p, end)); break;
      case 0x80: {
        const uint64_t times = Uleb(p, end);
        rebase(times, Uleb(p, end));
        break;
      }
      default: throw MachOError("has an unknown rebase opcode");
      }
    }
  }

  void Protect(const std::vector<Segment> &segments) {
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    for (const Segment &s : segments) {
      const uint64_t start = (s.vmaddr - low_) / page * page;
      const uint64_t stop = s.vmaddr - low_ + s.vmsize;
      int protection = PROT_NONE;
      if (s.initprot & 1) protection |= PROT_READ;
      if (s.initprot & 2) protection |= PROT_WRITE;
      if (s.initprot & 4) protection |= PROT_EXEC;
      if (mprotect(base_ + start, static_cast<size_t>(stop - start), protection) != 0)
        throw MachOError("cannot be protected as its segments ask");
    }
  }

  // External symbols defined in a section, from the symbol table.
  void ReadExports(const Bytes &bytes, uint32_t symoff, uint32_t nsyms, uint32_t stroff,
                   uint32_t strsize) {
    const char *strings = reinterpret_cast<const char *>(bytes.At(stroff, strsize));
    for (uint32_t i = 0; i < nsyms; ++i) {
      const uint64_t entry = static_cast<uint64_t>(symoff) + 16ull * i;
      const uint32_t strx = bytes.Read<uint32_t>(entry);
      const uint8_t type = bytes.Read<uint8_t>(entry + 4);
      const uint64_t value = bytes.Read<uint64_t>(entry + 8);
      const bool external = (type & 0x01) != 0, in_section = (type & 0x0E) == 0x0E;
      if (!external || !in_section || strx >= strsize) continue;
      const size_t length = strnlen(strings + strx, strsize - strx);
      if (value < low_ || value - low_ >= span_) throw MachOError("exports a symbol outside its image");
      exports_.emplace_back(std::string(strings + strx, length), value);
    }
  }

  uint8_t *base_ = nullptr;
  size_t span_ = 0;
  uint64_t low_ = 0;
  std::vector<std::pair<std::string, uint64_t>> exports_;
};

} // namespace

bool LooksLikeMachO(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  uint32_t magic = 0;
  file.read(reinterpret_cast<char *>(&magic), sizeof magic);
  return file && magic == kMagic64;
}

std::unique_ptr<DynamicLibrary> OpenMachOImage(const std::string &path, std::string &error) {
#if defined(__x86_64__)
  try {
    return std::make_unique<MachOImage>(path);
  } catch (const MachOError &fault) {
    error = std::string("the Mach-O file ") + fault.what();
    return nullptr;
  }
#else
  (void)path;
  error = "macOS modules can only be mapped by an x86-64 host";
  return nullptr;
#endif
}

} // namespace orvane
