// Crafted Mach-O files, made here from the built macOS module: each is
// refused with one line naming the load command or offset at fault, quickly,
// and leaves no mapping behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "loader/dynamic_library.h"
#include "loader/macho_format.h"
#include "test_support.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

// The built macOS module's bytes, with the records a test edits.
class MachOFile {
public:
  // The load commands follow the header, each starting cmdsize bytes after the last. The walk
  // believes ncmds and cmdsize, so the bytes must be a well-formed module. Only offsets are kept,
  // so later reads see every edit made through Put.
  explicit MachOFile(std::string bytes) : bytes_(std::move(bytes)) {
    const macho::mach_header_64 header = Get<macho::mach_header_64>(0);
    size_t offset = sizeof header;
    for (uint32_t i = 0; i < header.ncmds; ++i) {
      const macho::load_command command = Get<macho::load_command>(offset);
      commands_.push_back(offset);
      offset += command.cmdsize;
    }
  }

  // Copies the record out rather than casting a pointer, since an offset need not be aligned for
  // T. The caller keeps offset + sizeof(T) within the bytes.
  template <typename T> T Get(size_t offset) const {
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }
  // Overwrites in place and never grows the file, so the record must lie wholly inside it.
  template <typename T> void Put(size_t offset, const T &value) {
    std::memcpy(&bytes_[offset], &value, sizeof value);
  }

  // The offset of the first load command of kind cmd (and segment name).
  size_t Command(uint32_t cmd, const char *segment = nullptr) const {
    for (const size_t offset : commands_) {
      if (Get<macho::load_command>(offset).cmd != cmd) continue;
      // segname is read only after the kind has matched, so a segment name makes sense only with
      // LC_SEGMENT_64.
      if (segment == nullptr || std::strcmp(Get<macho::segment_command_64>(offset).segname, segment) == 0)
        return offset;
    }
    // Throwing fails the test at once, where a made-up offset would let it edit unrelated bytes.
    throw std::runtime_error("no such load command");
  }

  // Edits the record at a command's offset.
  template <typename T>
  void Edit(uint32_t cmd, const std::function<void(T &)> &edit, const char *segment = nullptr) {
    // T must be the layout that belongs to cmd. An edit must leave cmdsize alone, because
    // commands_ is not worked out again.
    const size_t offset = Command(cmd, segment);
    T record = Get<T>(offset);
    edit(record);
    Put(offset, record);
  }

  // Appends bytes at the end of the file; answers their offset.
  uint32_t Append(const std::string &more) {
    // Taken before the bytes grow, so it is where the new ones start. The load commands stay where
    // they are and commands_ stays valid; the caller still has to point a command at the new
    // bytes.
    const size_t offset = bytes_.size();
    bytes_ += more;
    return static_cast<uint32_t>(offset);
  }

  // The offset of the external symbol table entry named name.
  size_t Symbol(const std::string &name) const {
    const auto symtab = Get<macho::symtab_command>(Command(macho::LC_SYMTAB));
    for (uint32_t i = 0; i < symtab.nsyms; ++i) {
      // 16 is the size of an nlist_64, so entry 3 is 48 bytes past symoff.
      const size_t entry = symtab.symoff + 16u * i;
      const macho::nlist_64 symbol = Get<macho::nlist_64>(entry);
      // n_strx counts from the start of the string table, not of the file. Local symbols are
      // passed over even if their name matches.
      if ((symbol.n_type & macho::N_EXT) != 0 &&
          std::strcmp(bytes_.c_str() + symtab.stroff + symbol.n_strx, name.c_str()) == 0)
        return entry;
    }
    throw std::runtime_error("no such symbol");
  }

  const std::string &bytes() const { return bytes_; }

private:
  std::string bytes_;
  // In file order, which is what makes Command answer the first match.
  std::vector<size_t> commands_;
};

std::string MacOSModule() {
  const std::string folder = ORVANE_TEST_MACOS_FOLDER;
  // An empty answer means that no macOS module was built, and the tests that need one skip.
  return folder.empty() ? "" : folder + "/orvane.dylib";
}

// A symbol table of count external symbols in __TEXT, all named by the
// string table's first byte, over a string table of names bytes.
void ReplaceSymbols(MachOFile &file, const std::string &names, uint32_t count) {
  const uint64_t text =
      file.Get<macho::segment_command_64>(file.Command(macho::LC_SEGMENT_64, "__TEXT")).vmaddr;
  // The new tables go at the end of the file. The module's own stay in place, but no longer count
  // once LC_SYMTAB points elsewhere.
  const uint32_t stroff = file.Append(names);
  std::string entries;
  for (uint32_t i = 0; i < count; ++i) {
    // Name offset 0 gives every symbol the same name, and text + 16 keeps the address inside
    // __TEXT.
    macho::nlist_64 symbol{0, macho::N_EXT | macho::N_SECT, 1, 0, text + 16};
    entries.append(reinterpret_cast<const char *>(&symbol), sizeof symbol);
  }
  const uint32_t symoff = file.Append(entries);
  file.Edit<macho::symtab_command>(macho::LC_SYMTAB, [&](macho::symtab_command &s) {
    s.symoff = symoff;
    s.nsyms = count;
    s.stroff = stroff;
    // names.size() counts a NUL only if the caller put one in the string, which is how a test
    // chooses between a terminated table and an unterminated one.
    s.strsize = static_cast<uint32_t>(names.size());
  });
}

// __DATA grown to 1 MiB, of which the file fills its first page, and one
// rebase at its third page.
void RebaseInZeroFill(MachOFile &f) {
  using macho::segment_command_64;
  const uint64_t data = f.Get<segment_command_64>(f.Command(macho::LC_SEGMENT_64, "__DATA")).vmaddr;
  // __LINKEDIT moves to exactly where the grown __DATA ends. Left in place it would overlap
  // __DATA, and the file would be refused for that instead of for the rebase.
  f.Edit<segment_command_64>(
      macho::LC_SEGMENT_64, [&](segment_command_64 &s) { s.vmaddr = data + 0x100000; }, "__LINKEDIT");
  // filesize stays as it was, so the added memory is zero fill with no bytes in the file behind
  // it.
  f.Edit<segment_command_64>(
      macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmsize = 0x100000; }, "__DATA");
  // set segment 1, offset 0x2000; rebase once; done.
  const std::string opcodes("\x21\x80\x40\x51\x00", 5);
  const uint32_t at = f.Append(opcodes);
  f.Edit<macho::dyld_info_command>(macho::LC_DYLD_INFO_ONLY, [&](macho::dyld_info_command &d) {
    d.rebase_off = at;
    d.rebase_size = static_cast<uint32_t>(opcodes.size());
  });
}

// _c4d_main moved into __DATA: refused once the image is mapped.
void ExportFromData(MachOFile &f) {
  // The symbol table holds the name with a leading underscore, while DynamicLibrary::Symbol is
  // asked for it without one.
  const size_t entry = f.Symbol("_c4d_main");
  macho::nlist_64 symbol = f.Get<macho::nlist_64>(entry);
  symbol.n_value = f.Get<macho::segment_command_64>(f.Command(macho::LC_SEGMENT_64, "__DATA")).vmaddr;
  f.Put(entry, symbol);
}

// The mappings this process holds.
size_t MappingCount() { return Lines(Slurp("/proc/self/maps")); }

TEST(HostileMachO, ARefusedFileLeavesNoMappingBehind) {
  if (MacOSModule().empty()) GTEST_SKIP() << kNoMacModule;
  MachOFile file(Slurp(MacOSModule()));
  // This edit is used because its refusal comes after mapping, when there is something to release.
  ExportFromData(file);
  ScratchPlugin plugin;
  Spill(plugin.folder() + "/orvane.dylib", file.bytes());
  const size_t before = MappingCount();
  for (int i = 0; i < 200; ++i) {
    std::string error;
    ASSERT_EQ(nullptr, OpenMachOImage(plugin.folder() + "/orvane.dylib", error));
  }
  // A single mapping left by each refusal would add 200. The margin of 20 leaves room for mappings
  // the process makes for other reasons, such as its heap.
  EXPECT_LT(MappingCount(), before + 20);
}

TEST(HostileMachO, CraftedFilesAreRefusedNamingWhere) {
  if (MacOSModule().empty()) GTEST_SKIP() << kNoMacModule;
  using macho::dyld_info_command;
  using macho::segment_command_64;
  const std::string original = Slurp(MacOSModule());
  // Where the build put the segments, which its type decides: what a
  // __LINKEDIT moved to 1 GiB asks for is that GiB and its own size in whole
  // pages.
  const MachOFile unchanged(original);
  const auto segment = [&](const char *name) {
    return unchanged.Get<segment_command_64>(unchanged.Command(macho::LC_SEGMENT_64, name));
  };
  const segment_command_64 data = segment("__DATA");
  const uint64_t linkedit = segment("__LINKEDIT").vmsize;
  // Rounds up to a whole page: a __LINKEDIT of 0x1234 bytes counts as 0x2000, giving 1073750016.
  // The sum takes address 0 as the start of the image.
  const std::string gib_asked = std::to_string(0x40000000 + ((linkedit + 0xfff) & ~uint64_t{0xfff}));
  const auto hex = [](uint64_t value) {
    // Room enough: "0x", at most 16 digits and the NUL make 19.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return std::string(text);
  };
  const struct {
    const char *what;
    std::function<void(MachOFile &)> edit;
    // Only the start of the message is compared, so a text can stop at "at offset" where the
    // number depends on the build.
    std::string error; // what the mapper says, after "the Mach-O file "
  } cases[] = {
      {"rebase opcodes that repeat 2^63 times with a skip of -8",
       [](MachOFile &f) {
         // set segment 1, offset 0; rebase ULEB times skipping ULEB; done.
         const std::string opcodes = std::string("\x21\x00\x80", 3) + std::string(9, '\x80') + "\x7f" +
                                     std::string("\xf8\xff\xff\xff\xff\xff\xff\xff\xff\x01\x00", 11);
         // Each step moves on by the 8 bytes of a pointer plus the skip of -8, which is 0. The
         // address never leaves __DATA, so a range check alone would not end the loop; the count
         // has to be limited.
         const uint32_t at = f.Append(opcodes);
         f.Edit<dyld_info_command>(macho::LC_DYLD_INFO_ONLY, [&](dyld_info_command &d) {
           d.rebase_off = at;
           d.rebase_size = static_cast<uint32_t>(opcodes.size());
         });
       },
       "rebases more pointers than segment __DATA (load command 1) holds in the file (the rebase opcode at "
       "offset"},
      {"a 16-byte __DATA on a page of its own and no more",
       [](MachOFile &f) {
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64,
             [](segment_command_64 &s) {
               // Both sizes shrink together, so the file part does not exceed the memory part and
               // the page rule is what refuses it.
               s.vmsize = 16;
               s.filesize = 16;
             },
             "__DATA");
       },
       "has segment __DATA (load command 1) at address " + hex(data.vmaddr) + ", file offset " +
           hex(data.fileoff) + " and size 0x10, which are not whole 4 KiB pages"},
      {"a __DATA that starts inside __TEXT's last page",
       [](MachOFile &f) {
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmaddr += 16; }, "__DATA");
       },
       "has segment __DATA (load command 1) at address " + hex(data.vmaddr + 16) + ", file offset " +
           hex(data.fileoff) + " and size " + hex(data.vmsize) + ", which are not whole 4 KiB pages"},
      {"a GiB of zero fill",
       [](MachOFile &f) {
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmaddr = 0x40000000; }, "__LINKEDIT");
         // __DATA is stretched to end exactly where __LINKEDIT now starts: at 0x8000 it would get
         // 0x3fff8000 bytes. With no overlap, the total size is what is refused.
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmsize = 0x40000000 - s.vmaddr; }, "__DATA");
       },
       "asks for " + gib_asked + " bytes of memory, and a module may map at most 268435456 (256 MiB)"},
      {"a rebase in the zero fill", RebaseInZeroFill,
       "rebases " + hex(data.vmaddr + 0x2000) +
           ", outside the part of segment __DATA (load command 1) that the file fills (the rebase "
           "opcode "
           "at offset"},
      {"overlapping segments",
       [](MachOFile &f) {
         // 0x1000 starts a page, so the alignment rule is met and the overlap is what gets
         // reported.
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmaddr = 0x1000; }, "__DATA");
       },
       "has overlapping segments: segment __TEXT (load command 0) and segment __DATA (load command 1)"},
      {"a __TEXT that is not executable",
       [](MachOFile &f) {
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.initprot = macho::VM_PROT_READ; }, "__TEXT");
       },
       "exports _c4d_main from segment __TEXT (load command 0), which is not executable"},
      {"_c4d_main in __DATA", ExportFromData,
       "exports _c4d_main from segment __DATA (load command 1), which is not executable"},
      {"_c4d_main in __LINKEDIT",
       [](MachOFile &f) {
         const size_t entry = f.Symbol("_c4d_main");
         macho::nlist_64 symbol = f.Get<macho::nlist_64>(entry);
         // An address inside the last segment, so the refusal is about its protection and not
         // about lying outside the image.
         symbol.n_value = f.Get<segment_command_64>(f.Command(macho::LC_SEGMENT_64, "__LINKEDIT")).vmaddr + 8;
         f.Put(entry, symbol);
       },
       "exports _c4d_main from segment __LINKEDIT (load command 2), which is not executable"},
      {"no rebase information",
       [](MachOFile &f) {
         // The offset is left alone; a size of 0 is enough to say there is nothing to rebase.
         f.Edit<dyld_info_command>(macho::LC_DYLD_INFO_ONLY, [](dyld_info_command &d) { d.rebase_size = 0; });
       },
       "carries no rebase information, so it cannot be moved from the address it was linked at"},
      {"a string table without a final NUL shared by 2000 symbols",
       [](MachOFile &f) { ReplaceSymbols(f, std::string(1 << 20, 'x'), 2000); },
       "has a string table that does not end with a NUL"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchPlugin plugin;
    // A fresh copy for each case, so that edits do not add up.
    MachOFile file(original);
    c.edit(file);
    Spill(plugin.folder() + "/orvane.dylib", file.bytes());
    std::string error;
    EXPECT_EQ(nullptr, OpenMachOImage(plugin.folder() + "/orvane.dylib", error));
    // find answers 0 only when the message begins with the expected text. As an EXPECT, it lets
    // the remaining cases run.
    EXPECT_EQ(0u, error.find("the Mach-O file " + c.error)) << error;
  }
}

TEST(HostileMachO, ManySymbolsSharingOneLongNameCostNoCopies) {
  // 200,000 symbols that all name the same 512 KiB string: the mapper keeps
  // the string table once, whatever points into it.
  if (MacOSModule().empty()) GTEST_SKIP() << kNoMacModule;
  MachOFile file(Slurp(MacOSModule()));
  // The added NUL makes the table well formed, unlike the last case above. A copy of the name for
  // each symbol would take about 100 GB.
  ReplaceSymbols(file, std::string(512 << 10, 'x') + '\0', 200000);
  ScratchPlugin plugin;
  Spill(plugin.folder() + "/orvane.dylib", file.bytes());
  std::string error;
  const std::unique_ptr<DynamicLibrary> library = OpenMachOImage(plugin.folder() + "/orvane.dylib", error);
  ASSERT_NE(nullptr, library) << error;
  // The new table dropped the module's own exports, so the file loads but c4d_main is not found,
  // which is a null answer and not an error.
  EXPECT_EQ(nullptr, library->Symbol("c4d_main"));
}

TEST(HostileMachO, AHugeFileIsRefusedBeforeItIsRead) {
  ScratchPlugin plugin;
  const std::string path = plugin.folder() + "/orvane.dylib";
  // The magic number of a 64-bit Mach-O file, so it is taken for one and refused for its size. No
  // built module is needed, so this test does not skip.
  Spill(path, std::string("\xCF\xFA\xED\xFE", 4));
  // 4 GiB is exactly 2^32, which a size cut to 32 bits would turn into 0. The shift is done in 64
  // bits for the same reason.
  fs::resize_file(path, uint64_t{4} << 30); // sparse: nothing is written
  ExpectRefused(RunCommand(Host("info --module orvane.dylib --plugin " + plugin.folder())),
                "orvane-host: " + path +
                    " cannot be loaded: the Mach-O file is too large for a module: 4294967296 "
                    "bytes, and a module has at most 67108864");
}

} // namespace
} // namespace orvane::test
