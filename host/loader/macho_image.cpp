// A loader for macOS x86-64 plug-in modules on x86-64 Linux. A freestanding
// module imports nothing and macOS uses the same calling convention as
// Linux here, so mapping its segments, applying its rebases and finding
// _c4d_main is all it takes to call it. Every record is read through one
// checked accessor (a table's entries once the whole table is), every loop
// is bounded by what the file or the segment holds, and every error says
// where in the file it lies.
#include <sys/mman.h>

#include <cerrno>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "loader/dynamic_library.h"
#include "loader/file_bytes.h"
#include "loader/macho_file.h"
#include "loader/macho_format.h"
#include "support/quote.h"

namespace orvane {

namespace {

using namespace macho;

// All a module may map, its segments and the gaps between them together.
constexpr uint64_t kMaxImageBytes = 256u << 20;
// Segments start on pages of this size and take whole pages, their sizes
// rounded up as the platform's loader rounds them (a linker ends the last
// segment where its data ends), so that each page takes the protection of
// one segment alone.
constexpr uint64_t kPageBytes = 4096;
// x86-64's pointers, the one kind of value a rebase moves.
constexpr uint64_t kPointerBytes = 8;

using MachOError = FileFormatError;

struct Segment {
  std::string name;
  uint32_t command; // its load command's index
  uint64_t vmaddr, vmsize, fileoff, filesize;
  uint32_t initprot;

  // Its name is the file's: escaped, so that no error breaks its line.
  std::string Where() const {
    return "segment " + Escaped(name) + " (load command " + std::to_string(command) + ")";
  }
  // The memory it takes: its size rounded up to whole pages.
  uint64_t PagedSize() const { return (vmsize + kPageBytes - 1) / kPageBytes * kPageBytes; }
  uint64_t PagedEnd() const { return vmaddr + PagedSize(); }
  // Whether the bytes lie in the part the file fills, not in the zero fill.
  bool HoldsInFile(uint64_t address, uint64_t size) const {
    return address >= vmaddr && size <= filesize && address - vmaddr <= filesize - size;
  }
};

// The image's memory, unmapped whenever its owner ends: also when a file is
// refused halfway through loading it.
class Mapping {
public:
  Mapping() = default;
  ~Mapping() {
    if (base_ != nullptr) munmap(base_, span_);
  }
  Mapping(const Mapping &) = delete;
  Mapping &operator=(const Mapping &) = delete;

  // Maps span bytes, readable and writable, zero-filled; false when it cannot.
  bool Map(size_t span) {
    void *memory = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    base_ = static_cast<uint8_t *>(memory);
    span_ = span;
    return true;
  }
  uint8_t *base() const { return base_; }

private:
  uint8_t *base_ = nullptr;
  size_t span_ = 0;
};

// Which segment holds an address. Segments start on pages and share none,
// so each page of the image names the one segment it belongs to, and a
// symbol's segment is found in one step, whatever the number of segments.
// The image has at most kMaxImageBytes / kPageBytes pages.
class SegmentPages {
public:
  struct Owner {
    const Segment *segment; // null for a page of no segment
    uint64_t start, size;   // the segment's, side by side with the page
    bool executable;
  };

  // low and high bound the image, which holds every one of segments.
  SegmentPages(const std::vector<const Segment *> &segments, uint64_t low, uint64_t high)
      : low_(low), pages_(static_cast<size_t>((high - low) / kPageBytes), Owner{nullptr, 0, 0, false}) {
    for (const Segment *s : segments)
      std::fill_n(pages_.begin() + static_cast<ptrdiff_t>((s->vmaddr - low) / kPageBytes),
                  static_cast<ptrdiff_t>(s->PagedSize() / kPageBytes),
                  Owner{s, s->vmaddr, s->vmsize, (s->initprot & VM_PROT_EXECUTE) != 0});
  }

  // The segment whose bytes hold address; its segment is null when none does.
  Owner At(uint64_t address) const {
    if (address < low_ || (address - low_) / kPageBytes >= pages_.size()) return Owner{nullptr, 0, 0, false};
    const Owner &page = pages_[static_cast<size_t>((address - low_) / kPageBytes)];
    if (page.segment == nullptr || address - page.start >= page.size) return Owner{nullptr, 0, 0, false};
    return page;
  }

private:
  uint64_t low_;
  std::vector<Owner> pages_;
};

struct Export {
  uint32_t name_offset; // into the string table, which ends with a NUL
  uint64_t address;
};

// An unsigned LEB128 number at p, which stays before end.
uint64_t ReadUleb128(const uint8_t *&p, const uint8_t *end, uint64_t opcode_offset) {
  uint64_t value = 0;
  for (int shift = 0; p < end && shift < 64; shift += 7) {
    const uint8_t byte = *p++;
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
  throw MachOError("has a malformed number in the rebase opcode at offset " + std::to_string(opcode_offset));
}

class MachOImage final : public DynamicLibrary {
public:
  explicit MachOImage(const std::string &path) { Load(FileBytes(ReadModuleFile(path))); }
  const void *Identity() const override { return mapping_.base(); }
  void *Symbol(const char *name) const override {
    const std::string wanted = std::string("_") + name;
    for (const Export &e : exports_)
      if (std::strcmp(strings_.c_str() + e.name_offset, wanted.c_str()) == 0)
        return mapping_.base() + (e.address - low_);
    return nullptr;
  }

private:
  void Load(const FileBytes &file) {
    const mach_header_64 header = ReadMachOHeader(file);
    if (header.cputype != CPU_TYPE_X86_64) throw MachOError("is not for x86-64");
    if (header.filetype != MH_DYLIB) throw MachOError("is not a dynamic library");
    std::vector<Segment> segments; // every segment, by its index in the file
    dyld_info_command dyld_info{};
    symtab_command symtab{};
    // The load commands that gave dyld_info and symtab, where there were.
    std::optional<uint32_t> dyld_info_at, symtab_at;
    ForEachLoadCommand(file, header, [&](const MachOLoadCommand &command) {
      switch (command.command.cmd) {
      case LC_SEGMENT_64: segments.push_back(ReadSegment(file, command)); break;
      case LC_DYLD_INFO:
      case LC_DYLD_INFO_ONLY:
        RefuseSecond(dyld_info_at, command.index, "rebase and binding information");
        dyld_info = ReadCommand<dyld_info_command>(file, command);
        if (dyld_info.bind_size != 0 || dyld_info.weak_bind_size != 0 || dyld_info.lazy_bind_size != 0)
          throw MachOError("imports symbols from other libraries (" + command.Where() + ")");
        break;
      case LC_DYLD_CHAINED_FIXUPS:
        throw MachOError("uses chained fixups (" + command.Where() + "), which this loader does not apply");
      case LC_SYMTAB:
        RefuseSecond(symtab_at, command.index, "symbol table");
        symtab = ReadCommand<symtab_command>(file, command);
        break;
      default: break;
      }
    });
    std::vector<const Segment *> mapped;
    for (const Segment &s : segments)
      if (s.vmsize > 0) mapped.push_back(&s);
    if (mapped.empty()) throw MachOError("has no segments");
    RefuseOverlaps(mapped);
    Map(file, mapped);
    if (dyld_info.rebase_size == 0)
      throw MachOError(
          "carries no rebase information, so it cannot be moved from the address it was linked at");
    Rebase(file, segments, dyld_info.rebase_off, dyld_info.rebase_size);
    Protect(mapped);
    ReadExports(file, symtab, mapped);
  }

  static Segment ReadSegment(const FileBytes &file, const MachOLoadCommand &at) {
    const segment_command_64 command = ReadCommand<segment_command_64>(file, at);
    Segment s{std::string(command.segname, strnlen(command.segname, sizeof command.segname)),
              at.index,
              command.vmaddr,
              command.vmsize,
              command.fileoff,
              command.filesize,
              command.initprot};
    if (s.filesize > s.vmsize) throw MachOError("has " + s.Where() + " larger in the file than in memory");
    // Its end, rounded up to a page, must still be an address.
    if (s.vmsize > UINT64_MAX - (kPageBytes - 1) || s.vmaddr > UINT64_MAX - s.PagedSize())
      throw MachOError("has " + s.Where() + " past the end of the address space");
    if (s.vmsize > 0 && (s.vmaddr % kPageBytes != 0 || s.fileoff % kPageBytes != 0))
      throw MachOError("has " + s.Where() + " at address " + Hex(s.vmaddr) + " and file offset " +
                       Hex(s.fileoff) + ", which do not both start a 4 KiB page");
    file.Range(s.fileoff, s.filesize, "the contents of " + s.Where());
    return s;
  }

  // Each segment's pages are its own. Each starts a page, so a segment that
  // ends before the next one starts also ends, rounded up to its own pages,
  // before that one's first page.
  static void RefuseOverlaps(std::vector<const Segment *> segments) {
    std::sort(segments.begin(), segments.end(),
              [](const Segment *a, const Segment *b) { return a->vmaddr < b->vmaddr; });
    for (size_t i = 1; i < segments.size(); ++i)
      if (segments[i - 1]->vmaddr + segments[i - 1]->vmsize > segments[i]->vmaddr)
        throw MachOError("has overlapping segments: " + segments[i - 1]->Where() + " and " +
                         segments[i]->Where());
  }

  void Map(const FileBytes &file, const std::vector<const Segment *> &segments) {
    low_ = UINT64_MAX;
    high_ = 0;
    for (const Segment *s : segments) {
      low_ = std::min(low_, s->vmaddr);
      high_ = std::max(high_, s->PagedEnd());
    }
    if (high_ - low_ > kMaxImageBytes)
      throw MachOError("asks for " + std::to_string(high_ - low_) +
                       " bytes of memory, and a module may map at most " + std::to_string(kMaxImageBytes) +
                       " (" + std::to_string(kMaxImageBytes >> 20) + " MiB)");
    if (!mapping_.Map(static_cast<size_t>(high_ - low_)))
      throw MachOError("cannot be mapped: " + std::string(std::strerror(errno)));
    for (const Segment *s : segments)
      std::memcpy(mapping_.base() + (s->vmaddr - low_), file.Range(s->fileoff, s->filesize, s->Where()),
                  s->filesize);
  }

  // The rebase opcodes: every pointer they name moves by the slide. Each
  // rebase must lie in the part of the segment the opcodes named that the
  // file fills (a pointer in the zero fill is no pointer the linker wrote),
  // and all of them together no more pointers than those parts hold: the
  // work is bounded by the file's size.
  void Rebase(const FileBytes &file, const std::vector<Segment> &segments, uint32_t off, uint32_t size) {
    const uint8_t *const start = file.Range(off, size, "the rebase opcodes");
    const uint8_t *p = start, *end = start + size;
    uint8_t *const base = mapping_.base();
    const uint64_t slide = reinterpret_cast<uint64_t>(base) - low_;
    uint64_t pointers_left = 0;
    for (const Segment &s : segments) pointers_left += s.filesize / kPointerBytes;
    const Segment *segment = nullptr;
    uint64_t address = 0;
    uint64_t at = 0; // the offset of the opcode being applied, in the file
    auto rebase = [&](uint64_t times, uint64_t skip) {
      const std::string where = "the rebase opcode at offset " + std::to_string(at);
      if (segment == nullptr) throw MachOError("rebases before naming a segment (" + where + ")");
      if (times > segment->filesize / kPointerBytes || skip > segment->vmsize)
        throw MachOError("rebases more pointers than " + segment->Where() + " holds in the file (" + where +
                         ")");
      if (times > pointers_left)
        throw MachOError("rebases more pointers than its segments hold in the file (" + where + ")");
      pointers_left -= times;
      for (uint64_t i = 0; i < times; ++i) {
        if (!segment->HoldsInFile(address, kPointerBytes))
          throw MachOError("rebases " + Hex(address) + ", outside the part of " + segment->Where() +
                           " that the file fills (" + where + ")");
        uint64_t value;
        std::memcpy(&value, base + (address - low_), kPointerBytes);
        value += slide;
        std::memcpy(base + (address - low_), &value, kPointerBytes);
        address += kPointerBytes + skip;
      }
    };
    while (p < end) {
      at = off + static_cast<uint64_t>(p - start);
      const uint8_t opcode = *p & REBASE_OPCODE_MASK, immediate = *p & REBASE_IMMEDIATE_MASK;
      ++p;
      switch (opcode) {
      case REBASE_OPCODE_DONE: return;
      case REBASE_OPCODE_SET_TYPE_IMM:
        if (immediate != REBASE_TYPE_POINTER)
          throw MachOError("has a rebase of kind " + std::to_string(immediate) + " at offset " +
                           std::to_string(at) + "; x86-64 has only pointers");
        break;
      case REBASE_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB:
        if (immediate >= segments.size() || segments[immediate].vmsize == 0)
          throw MachOError("rebases in segment " + std::to_string(immediate) +
                           ", which it does not have (offset " + std::to_string(at) + ")");
        segment = &segments[immediate];
        address = segment->vmaddr + ReadUleb128(p, end, at);
        break;
      case REBASE_OPCODE_ADD_ADDR_ULEB: address += ReadUleb128(p, end, at); break;
      case REBASE_OPCODE_ADD_ADDR_IMM_SCALED:
        address += static_cast<uint64_t>(immediate) * kPointerBytes;
        break;
      case REBASE_OPCODE_DO_REBASE_IMM_TIMES: rebase(immediate, 0); break;
      case REBASE_OPCODE_DO_REBASE_ULEB_TIMES: rebase(ReadUleb128(p, end, at), 0); break;
      case REBASE_OPCODE_DO_REBASE_ADD_ADDR_ULEB: rebase(1, ReadUleb128(p, end, at)); break;
      case REBASE_OPCODE_DO_REBASE_ULEB_TIMES_SKIPPING_ULEB: {
        const uint64_t times = ReadUleb128(p, end, at);
        rebase(times, ReadUleb128(p, end, at));
        break;
      }
      default:
        throw MachOError("has an unknown rebase opcode " + Hex(opcode) + " at offset " + std::to_string(at));
      }
    }
  }

  // Each segment's own pages take its protection; no other segment has a
  // byte in them.
  void Protect(const std::vector<const Segment *> &segments) {
    for (const Segment *s : segments) {
      int protection = PROT_NONE;
      if (s->initprot & VM_PROT_READ) protection |= PROT_READ;
      if (s->initprot & VM_PROT_WRITE) protection |= PROT_WRITE;
      if (s->initprot & VM_PROT_EXECUTE) protection |= PROT_EXEC;
      if (mprotect(mapping_.base() + (s->vmaddr - low_), static_cast<size_t>(s->PagedSize()), protection) !=
          0)
        throw MachOError("cannot be protected as " + s->Where() + " asks");
    }
  }

  // External symbols defined in a section, from the symbol table. A module's
  // exports are its entry points, so each must lie in an executable segment,
  // found by its page: the work grows with the symbols and the pages, not with
  // symbols times segments. Names stay in the one copy of the string table,
  // which must end with a NUL so that every name ends inside it.
  void ReadExports(const FileBytes &file, const symtab_command &symtab,
                   const std::vector<const Segment *> &segments) {
    const MachOSymbolTable symbols(file, symtab);
    if (symbols.size() == 0) return;
    strings_.assign(symbols.strings(), symbols.strings_size());
    const SegmentPages pages(segments, low_, high_);
    for (uint32_t i = 0; i < symbols.size(); ++i) {
      const nlist_64 symbol = symbols[i];
      const bool external = (symbol.n_type & N_EXT) != 0, in_section = (symbol.n_type & N_TYPE) == N_SECT;
      if (!external || !in_section || !symbols.Names(symbol.n_strx)) continue;
      const SegmentPages::Owner found = pages.At(symbol.n_value);
      if (found.segment == nullptr || !found.executable)
        throw MachOError("exports " + NameAt(symbol.n_strx) + " from " +
                         (found.segment == nullptr ? "outside its segments"
                                                   : found.segment->Where() + ", which is not executable"));
      exports_.push_back(Export{symbol.n_strx, symbol.n_value});
    }
  }

  // A symbol's name as an error shows it: abbreviated and escaped.
  std::string NameAt(uint32_t offset) const {
    return Escaped(Abbreviate(std::string(strings_.c_str() + offset)));
  }

  Mapping mapping_;
  uint64_t low_ = 0, high_ = 0; // the image's addresses, as linked
  std::string strings_;
  std::vector<Export> exports_;
};

} // namespace

std::unique_ptr<DynamicLibrary> OpenMachOImage(const std::string &path, std::string &error) {
  try {
    return std::make_unique<MachOImage>(path);
  } catch (const MachOError &fault) {
    error = std::string("the Mach-O file ") + fault.what();
    return nullptr;
  }
}

} // namespace orvane
