// The built macOS module as the linker left it and as the package strips
// it, and crafted Mach-O files made here from both: each crafted file is
// refused with one line naming the load command or offset at fault, quickly,
// and leaves no mapping behind. What the tests expect of a crafted file is
// read from the file it was made from, whatever the build's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "loader/dynamic_library.h"
#include "loader/macho_format.h"
#include "samples/sample_generator.h"
#include "support/format.h"
#include "test_support.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kPage = 4096;

std::string Hex(uint64_t value) { return Formatted("0x%llx", static_cast<unsigned long long>(value)); }

// value as an unsigned LEB128 number, as rebase opcodes take it.
std::string Uleb(uint64_t value) {
  std::string out;
  do {
    const uint8_t low = value & 0x7F;
    value >>= 7;
    out += static_cast<char>(value != 0 ? low | 0x80 : low);
  } while (value != 0);
  return out;
}

// The built macOS module's bytes, with the records a test edits.
class MachOFile {
public:
  explicit MachOFile(std::string bytes) : bytes_(std::move(bytes)) {
    const macho::mach_header_64 header = Get<macho::mach_header_64>(0);
    size_t offset = sizeof header;
    for (uint32_t i = 0; i < header.ncmds; ++i) {
      const macho::load_command command = Get<macho::load_command>(offset);
      commands_.push_back(offset);
      offset += command.cmdsize;
    }
  }

  template <typename T> T Get(size_t offset) const {
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }
  template <typename T> void Put(size_t offset, const T &value) {
    std::memcpy(&bytes_[offset], &value, sizeof value);
  }

  // The segment command of the segment called name.
  macho::segment_command_64 Segment(const char *name) const {
    return Get<macho::segment_command_64>(Command(macho::LC_SEGMENT_64, name));
  }
  // The segment called name as the mapper names it: "segment __DATA (load
  // command 1)".
  std::string Where(const char *name) const {
    return std::string("segment ") + name + " (load command " +
           std::to_string(Index(Command(macho::LC_SEGMENT_64, name))) + ")";
  }
  // The number of the segment called name, counting the file's segments
  // from 0, as rebase opcodes name it.
  uint8_t SegmentNumber(const char *name) const {
    uint8_t number = 0;
    for (const size_t offset : commands_) {
      if (Get<macho::load_command>(offset).cmd != macho::LC_SEGMENT_64) continue;
      if (std::strcmp(Get<macho::segment_command_64>(offset).segname, name) == 0) return number;
      ++number;
    }
    throw std::runtime_error("no such segment");
  }
  // The index of the load command at offset.
  size_t Index(size_t offset) const {
    return static_cast<size_t>(std::find(commands_.begin(), commands_.end(), offset) - commands_.begin());
  }
  // The offset of the first load command after the one at offset that the
  // mapper does not read and that has room for size bytes.
  size_t SpareAfter(size_t offset, size_t size) const {
    for (size_t i = Index(offset) + 1; i < commands_.size(); ++i) {
      const macho::load_command command = Get<macho::load_command>(commands_[i]);
      const bool read = command.cmd == macho::LC_SEGMENT_64 || command.cmd == macho::LC_SYMTAB ||
                        command.cmd == macho::LC_DYLD_INFO || command.cmd == macho::LC_DYLD_INFO_ONLY;
      if (!read && command.cmdsize >= size) return commands_[i];
    }
    throw std::runtime_error("no load command to spare");
  }

  // The offset of the first load command of kind cmd (and segment name).
  size_t Command(uint32_t cmd, const char *segment = nullptr) const {
    for (const size_t offset : commands_) {
      if (Get<macho::load_command>(offset).cmd != cmd) continue;
      if (segment == nullptr || std::strcmp(Get<macho::segment_command_64>(offset).segname, segment) == 0)
        return offset;
    }
    throw std::runtime_error("no such load command");
  }

  // Edits the record at a command's offset.
  template <typename T>
  void Edit(uint32_t cmd, const std::function<void(T &)> &edit, const char *segment = nullptr) {
    const size_t offset = Command(cmd, segment);
    T record = Get<T>(offset);
    edit(record);
    Put(offset, record);
  }

  // Appends bytes at the end of the file; answers their offset.
  uint32_t Append(const std::string &more) {
    const size_t offset = bytes_.size();
    bytes_ += more;
    return static_cast<uint32_t>(offset);
  }

  // The offset of the external symbol table entry named name.
  size_t Symbol(const std::string &name) const {
    const auto symtab = Get<macho::symtab_command>(Command(macho::LC_SYMTAB));
    for (uint32_t i = 0; i < symtab.nsyms; ++i) {
      const size_t entry = symtab.symoff + 16u * i;
      const macho::nlist_64 symbol = Get<macho::nlist_64>(entry);
      if ((symbol.n_type & macho::N_EXT) != 0 &&
          std::strcmp(bytes_.c_str() + symtab.stroff + symbol.n_strx, name.c_str()) == 0)
        return entry;
    }
    throw std::runtime_error("no such symbol");
  }

  const std::string &bytes() const { return bytes_; }

private:
  std::string bytes_;
  std::vector<size_t> commands_;
};

std::string MacOSModule() {
  const std::string folder = MacOSFolder();
  return folder.empty() ? "" : folder + "/" + kMacOSModule;
}

// The macOS module as the package holds it and as its build linked it,
// where each was built.
std::vector<std::string> MacOSModules() {
  std::vector<std::string> modules;
  for (const std::string &folder : {MacOSFolder(), UnstrippedMacOSFolder()})
    if (!folder.empty()) modules.push_back(folder + "/" + kMacOSModule);
  return modules;
}

// A symbol table of count external symbols in __TEXT, all named by the
// string table's first byte, over a string table of names bytes.
void ReplaceSymbols(MachOFile &file, const std::string &names, uint32_t count) {
  const uint64_t text = file.Segment("__TEXT").vmaddr;
  const uint32_t stroff = file.Append(names);
  std::string entries;
  for (uint32_t i = 0; i < count; ++i) {
    macho::nlist_64 symbol{0, macho::N_EXT | macho::N_SECT, 1, 0, text + 16};
    entries.append(reinterpret_cast<const char *>(&symbol), sizeof symbol);
  }
  const uint32_t symoff = file.Append(entries);
  file.Edit<macho::symtab_command>(macho::LC_SYMTAB, [&](macho::symtab_command &s) {
    s.symoff = symoff;
    s.nsyms = count;
    s.stroff = stroff;
    s.strsize = static_cast<uint32_t>(names.size());
  });
}

// Where RebaseInZeroFill rebases: a page past the part of __DATA the file
// fills.
uint64_t ZeroFillOffset(const MachOFile &f) {
  return (f.Segment("__DATA").filesize + kPage - 1) / kPage * kPage + kPage;
}

// __DATA grown to 1 MiB, with __LINKEDIT after it, and one rebase in the
// zero fill.
void RebaseInZeroFill(MachOFile &f) {
  using macho::segment_command_64;
  const uint64_t data = f.Segment("__DATA").vmaddr;
  f.Edit<segment_command_64>(
      macho::LC_SEGMENT_64, [&](segment_command_64 &s) { s.vmaddr = data + 0x100000; }, "__LINKEDIT");
  f.Edit<segment_command_64>(
      macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmsize = 0x100000; }, "__DATA");
  // set segment __DATA and the offset; rebase once; done.
  const std::string opcodes =
      static_cast<char>(macho::REBASE_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB | f.SegmentNumber("__DATA")) +
      Uleb(ZeroFillOffset(f)) + static_cast<char>(macho::REBASE_OPCODE_DO_REBASE_IMM_TIMES | 1) +
      static_cast<char>(macho::REBASE_OPCODE_DONE);
  const uint32_t at = f.Append(opcodes);
  f.Edit<macho::dyld_info_command>(macho::LC_DYLD_INFO_ONLY, [&](macho::dyld_info_command &d) {
    d.rebase_off = at;
    d.rebase_size = static_cast<uint32_t>(opcodes.size());
  });
}

// __DATA moved by memory bytes in memory and file bytes in the file.
void ShiftData(MachOFile &f, uint64_t memory, uint64_t file) {
  f.Edit<macho::segment_command_64>(
      macho::LC_SEGMENT_64,
      [&](macho::segment_command_64 &s) {
        s.vmaddr += memory;
        s.fileoff += file;
      },
      "__DATA");
}

// What the mapper says of the __DATA of f moved so (ShiftData).
std::string DataOffItsPage(const MachOFile &f, uint64_t memory, uint64_t file) {
  const macho::segment_command_64 data = f.Segment("__DATA");
  return "has " + f.Where("__DATA") + " at address " + Hex(data.vmaddr + memory) + " and file offset " +
         Hex(data.fileoff + file) + ", which do not both start a 4 KiB page";
}

// _c4d_main moved into __DATA: refused once the image is mapped.
void ExportFromData(MachOFile &f) {
  const size_t entry = f.Symbol("_c4d_main");
  macho::nlist_64 symbol = f.Get<macho::nlist_64>(entry);
  symbol.n_value = f.Segment("__DATA").vmaddr;
  f.Put(entry, symbol);
}

// The mappings this process holds.
size_t MappingCount() { return Lines(Slurp("/proc/self/maps")); }

// A copy of the record T of the load command of kind cmd, written over a
// later load command the mapper does not read (MachOFile::SpareAfter), which
// keeps its size: a second command of that kind.
template <typename T> void RepeatCommand(MachOFile &f, uint32_t cmd) {
  const size_t from = f.Command(cmd), into = f.SpareAfter(from, sizeof(T));
  T record = f.Get<T>(from);
  record.cmdsize = f.Get<macho::load_command>(into).cmdsize;
  f.Put(into, record);
}

// What the mapper says of f with its load command of kind cmd, which gives
// what, repeated (RepeatCommand).
template <typename T> std::string RepeatedError(const MachOFile &f, uint32_t cmd, const char *what) {
  const size_t first = f.Command(cmd);
  return std::string("has a second ") + what + " in load command " +
         std::to_string(f.Index(f.SpareAfter(first, sizeof(T)))) + ", after the one in load command " +
         std::to_string(f.Index(first));
}

TEST(MachOModules, TheUnstrippedModuleLoadsAndAnswersAsTheStrippedOne) {
  // The linker ends the last segment where its data ends; the mapper rounds
  // it up to whole pages as the platform's loader does.
  if (MacOSModules().size() < 2) GTEST_SKIP() << kNoMacModule;
  std::vector<std::string> folders, info;
  for (const std::string &module : MacOSModules()) {
    SCOPED_TRACE(module);
    folders.push_back(fs::path(module).parent_path().string());
    const CommandResult result =
        RunCommand(Host("info --plugin " + folders.back() + " --module " + kMacOSModule));
    EXPECT_EQ(0, result.status) << result.err;
    info.push_back(result.out);
  }
  ASSERT_EQ(2u, info.size());
  EXPECT_EQ(info[0], info[1]);
  const CommandResult compared =
      RunCommand(Host("compare --count 500 --plugin " + folders[0] + " --module " + kMacOSModule +
                      " --other-plugin " + folders[1] + " --other-module " + kMacOSModule));
  EXPECT_EQ(0, compared.status) << compared.out << compared.err;
  EXPECT_EQ(0u, compared.out.find(std::to_string(EdgeCaseSamples().size() + 500) +
                                  " samples, bit-identical between "))
      << compared.out;
}

TEST(HostileMachO, ARefusedFileLeavesNoMappingBehind) {
  if (MacOSModule().empty()) GTEST_SKIP() << kNoMacModule;
  MachOFile file(Slurp(MacOSModule()));
  ExportFromData(file);
  ScratchPlugin plugin;
  Spill(plugin.folder() + "/" + kMacOSModule, file.bytes());
  const size_t before = MappingCount();
  for (int i = 0; i < 200; ++i) {
    std::string error;
    ASSERT_EQ(nullptr, OpenMachOImage(plugin.folder() + "/" + kMacOSModule, error));
  }
  EXPECT_LT(MappingCount(), before + 20);
}

TEST(HostileMachO, CraftedFilesAreRefusedNamingWhere) {
  if (MacOSModule().empty()) GTEST_SKIP() << kNoMacModule;
  using macho::dyld_info_command;
  using macho::segment_command_64;
  using macho::symtab_command;
  const struct {
    const char *what;
    std::function<void(MachOFile &)> edit;
    // What the mapper says, after "the Mach-O file ", of the file f the
    // edit was made to.
    std::function<std::string(const MachOFile &f)> error;
  } cases[] = {
      {"rebase opcodes that repeat 2^63 times with a skip of -8",
       [](MachOFile &f) {
         // set segment __DATA, offset 0; rebase ULEB times skipping ULEB; done.
         const std::string opcodes =
             static_cast<char>(macho::REBASE_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB | f.SegmentNumber("__DATA")) +
             std::string("\x00\x80", 2) + std::string(9, '\x80') + "\x7f" +
             std::string("\xf8\xff\xff\xff\xff\xff\xff\xff\xff\x01\x00", 11);
         const uint32_t at = f.Append(opcodes);
         f.Edit<dyld_info_command>(macho::LC_DYLD_INFO_ONLY, [&](dyld_info_command &d) {
           d.rebase_off = at;
           d.rebase_size = static_cast<uint32_t>(opcodes.size());
         });
       },
       [](const MachOFile &f) {
         return "rebases more pointers than " + f.Where("__DATA") +
                " holds in the file (the rebase opcode at offset";
       }},
      {"a __DATA that starts inside __TEXT's last page", [](MachOFile &f) { ShiftData(f, 16, 0); },
       [](const MachOFile &f) { return DataOffItsPage(f, 16, 0); }},
      {"a __DATA whose bytes start 16 bytes into a page of the file",
       [](MachOFile &f) { ShiftData(f, 0, 16); },
       [](const MachOFile &f) { return DataOffItsPage(f, 0, 16); }},
      {"a __DATA larger in the file than in memory",
       [](MachOFile &f) {
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.filesize = s.vmsize + 1; }, "__DATA");
       },
       [](const MachOFile &f) { return "has " + f.Where("__DATA") + " larger in the file than in memory"; }},
      {"a segment whose name breaks the line, larger in the file than in memory",
       [](MachOFile &f) {
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64,
             [](segment_command_64 &s) {
               std::memcpy(s.segname, "__DA\nTA", 8);
               s.filesize = s.vmsize + 1;
             },
             "__DATA");
       },
       [](const MachOFile &f) {
         return "has segment __DA\\nTA (load command " +
                std::to_string(f.Index(f.Command(macho::LC_SEGMENT_64, "__DATA"))) +
                ") larger in the file than in memory";
       }},
      {"_c4d_main in the rest of the page of a __TEXT cut to 16 bytes",
       [](MachOFile &f) {
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmsize = s.filesize = 16; }, "__TEXT");
       },
       [](const MachOFile &) { return std::string("exports _c4d_main from outside its segments"); }},
      {"a GiB of zero fill",
       [](MachOFile &f) {
         const uint64_t data = f.Segment("__DATA").vmaddr;
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [&](segment_command_64 &s) { s.vmaddr = data + (1u << 30); },
             "__LINKEDIT");
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmsize = 1u << 30; }, "__DATA");
       },
       [](const MachOFile &f) {
         // From __TEXT to the end of __LINKEDIT's last page, moved to after
         // the GiB.
         const segment_command_64 linkedit = f.Segment("__LINKEDIT");
         const uint64_t end =
             f.Segment("__DATA").vmaddr + (1u << 30) + (linkedit.vmsize + kPage - 1) / kPage * kPage;
         return "asks for " + std::to_string(end - f.Segment("__TEXT").vmaddr) +
                " bytes of memory, and a module may map at most 268435456 (256 MiB)";
       }},
      {"a rebase in the zero fill", RebaseInZeroFill,
       [](const MachOFile &f) {
         return "rebases " + Hex(f.Segment("__DATA").vmaddr + ZeroFillOffset(f)) + ", outside the part of " +
                f.Where("__DATA") + " that the file fills (the rebase opcode at offset";
       }},
      {"overlapping segments",
       [](MachOFile &f) {
         const segment_command_64 text = f.Segment("__TEXT");
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64,
             [&](segment_command_64 &s) { s.vmaddr = text.vmaddr + (text.vmsize - 1) / kPage * kPage; },
             "__DATA");
       },
       [](const MachOFile &f) {
         return "has overlapping segments: " + f.Where("__TEXT") + " and " + f.Where("__DATA");
       }},
      {"a __TEXT that is not executable",
       [](MachOFile &f) {
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.initprot = macho::VM_PROT_READ; }, "__TEXT");
       },
       [](const MachOFile &f) {
         return "exports _c4d_main from " + f.Where("__TEXT") + ", which is not executable";
       }},
      {"_c4d_main in __DATA", ExportFromData,
       [](const MachOFile &f) {
         return "exports _c4d_main from " + f.Where("__DATA") + ", which is not executable";
       }},
      {"_c4d_main in __LINKEDIT",
       [](MachOFile &f) {
         const size_t entry = f.Symbol("_c4d_main");
         macho::nlist_64 symbol = f.Get<macho::nlist_64>(entry);
         symbol.n_value = f.Segment("__LINKEDIT").vmaddr + 8;
         f.Put(entry, symbol);
       },
       [](const MachOFile &f) {
         return "exports _c4d_main from " + f.Where("__LINKEDIT") + ", which is not executable";
       }},
      {"no rebase information",
       [](MachOFile &f) {
         f.Edit<dyld_info_command>(macho::LC_DYLD_INFO_ONLY, [](dyld_info_command &d) { d.rebase_size = 0; });
       },
       [](const MachOFile &) {
         return std::string(
             "carries no rebase information, so it cannot be moved from the address it was linked at");
       }},
      {"a string table without a final NUL shared by 2000 symbols",
       [](MachOFile &f) { ReplaceSymbols(f, std::string(1 << 20, 'x'), 2000); },
       [](const MachOFile &) { return std::string("has a string table that does not end with a NUL"); }},
      {"a second symbol table", [](MachOFile &f) { RepeatCommand<symtab_command>(f, macho::LC_SYMTAB); },
       [](const MachOFile &f) { return RepeatedError<symtab_command>(f, macho::LC_SYMTAB, "symbol table"); }},
      {"a second rebase and binding information",
       [](MachOFile &f) { RepeatCommand<dyld_info_command>(f, macho::LC_DYLD_INFO_ONLY); },
       [](const MachOFile &f) {
         return RepeatedError<dyld_info_command>(f, macho::LC_DYLD_INFO_ONLY,
                                                 "rebase and binding information");
       }},
  };
  for (const std::string &module : MacOSModules()) {
    const MachOFile built(Slurp(module));
    for (const auto &c : cases) {
      SCOPED_TRACE(module + ": " + c.what);
      ScratchPlugin plugin;
      MachOFile file = built;
      c.edit(file);
      Spill(plugin.folder() + "/" + kMacOSModule, file.bytes());
      std::string error;
      EXPECT_EQ(nullptr, OpenMachOImage(plugin.folder() + "/" + kMacOSModule, error));
      EXPECT_EQ(0u, error.find("the Mach-O file " + c.error(built))) << error;
    }
  }
}

TEST(HostileMachO, ManySymbolsSharingOneLongNameCostNoCopies) {
  // 200,000 symbols that all name the same 512 KiB string: the mapper keeps
  // the string table once, whatever points into it.
  if (MacOSModule().empty()) GTEST_SKIP() << kNoMacModule;
  MachOFile file(Slurp(MacOSModule()));
  ReplaceSymbols(file, std::string(512 << 10, 'x') + '\0', 200000);
  ScratchPlugin plugin;
  Spill(plugin.folder() + "/" + kMacOSModule, file.bytes());
  std::string error;
  const std::unique_ptr<DynamicLibrary> library = OpenMachOImage(plugin.folder() + "/" + kMacOSModule, error);
  ASSERT_NE(nullptr, library) << error;
  EXPECT_EQ(nullptr, library->Symbol("c4d_main"));
}

// Appends the bytes of record to out.
template <typename T> void Add(std::string &out, const T &record) {
  out.append(reinterpret_cast<const char *>(&record), sizeof record);
}

TEST(HostileMachO, AFileOfAsManySegmentsAndSymbolsAsItMayHoldIsRead) {
  // 65,536 one-page executable segments (the most a module may map) and as
  // many symbols as fill a file of the most a module may be, each symbol
  // in another segment than the last: finding each one's segment must not
  // cost a search of all of them.
  constexpr uint32_t kSegments = 65536;
  constexpr uint64_t kFileBytes = 64u << 20;
  const std::string strings("\0_x\0_y\0", 7);
  const std::string rebases(1, static_cast<char>(macho::REBASE_OPCODE_DONE));
  const uint32_t commands_bytes = kSegments * sizeof(macho::segment_command_64) +
                                  sizeof(macho::dyld_info_command) + sizeof(macho::symtab_command);
  const uint32_t symoff = sizeof(macho::mach_header_64) + commands_bytes;
  const uint32_t nsyms = static_cast<uint32_t>((kFileBytes - symoff - strings.size() - rebases.size()) /
                                               sizeof(macho::nlist_64));
  const uint32_t stroff = symoff + nsyms * static_cast<uint32_t>(sizeof(macho::nlist_64));
  const uint32_t rebase_off = stroff + static_cast<uint32_t>(strings.size());

  std::string file;
  file.reserve(kFileBytes);
  Add(file, macho::mach_header_64{macho::MH_MAGIC_64, macho::CPU_TYPE_X86_64, 3, macho::MH_DYLIB,
                                  kSegments + 2, commands_bytes, 0, 0});
  for (uint32_t i = 0; i < kSegments; ++i) {
    macho::segment_command_64 segment{};
    segment.cmd = macho::LC_SEGMENT_64;
    segment.cmdsize = sizeof segment;
    std::snprintf(segment.segname, sizeof segment.segname, "__T%u", i);
    segment.vmaddr = i * kPage;
    segment.vmsize = kPage;
    segment.maxprot = segment.initprot = macho::VM_PROT_READ | macho::VM_PROT_EXECUTE;
    Add(file, segment);
  }
  macho::dyld_info_command dyld_info{};
  dyld_info.cmd = macho::LC_DYLD_INFO_ONLY;
  dyld_info.cmdsize = sizeof dyld_info;
  dyld_info.rebase_off = rebase_off;
  dyld_info.rebase_size = static_cast<uint32_t>(rebases.size());
  Add(file, dyld_info);
  Add(file, macho::symtab_command{macho::LC_SYMTAB, sizeof(macho::symtab_command), symoff, nsyms, stroff,
                                  static_cast<uint32_t>(strings.size())});
  // _x in the last segment, then _y in segment after segment, 7919 apart.
  const uint64_t x = (kSegments - 1) * kPage + 16;
  Add(file, macho::nlist_64{1, macho::N_EXT | macho::N_SECT, 1, 0, x});
  for (uint32_t i = 1; i < nsyms; ++i)
    Add(file,
        macho::nlist_64{4, macho::N_EXT | macho::N_SECT, 1, 0, (uint64_t{i} * 7919 % kSegments) * kPage + 8});
  file += strings + rebases;
  ASSERT_LE(file.size(), kFileBytes);

  ScratchPlugin plugin;
  Spill(plugin.folder() + "/" + kMacOSModule, file);
  file.clear();
  std::string error;
  const std::unique_ptr<DynamicLibrary> library = OpenMachOImage(plugin.folder() + "/" + kMacOSModule, error);
  ASSERT_NE(nullptr, library) << error;
  EXPECT_EQ(static_cast<const uint8_t *>(library->Identity()) + x, library->Symbol("x"));
  EXPECT_EQ(nullptr, library->Symbol("c4d_main"));
}

TEST(HostileMachO, AHugeFileIsRefusedBeforeItIsRead) {
  ScratchPlugin plugin;
  const std::string path = plugin.folder() + "/" + kMacOSModule;
  Spill(path, std::string("\xCF\xFA\xED\xFE", 4));
  fs::resize_file(path, uint64_t{4} << 30); // sparse: nothing is written
  ExpectRefused(RunCommand(Host("info --module " + kMacOSModule + " --plugin " + plugin.folder())),
                "orvane-host: " + path +
                    " cannot be loaded: the Mach-O file is too large for a module: 4294967296 "
                    "bytes, and a module has at most 67108864");
}

} // namespace
} // namespace orvane::test
