// What hostile files, broken modules and failing outputs do to the host:
// each is refused with one line and exit status 2, quickly, with nothing it
// did not make removed, and no crash. The hostile inputs are made here, from
// the built module and resources.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "loader/dynamic_library.h"
#include "loader/macho_format.h"
#include "resources/resource_files.h"
#include "test_support.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

// Builds damaged inputs from good ones and holds the host to a short, exact refusal of each.
// Resource texts are composed as strings, Mach-O files are edited through MachOFile and written
// out with Spill, and both then go either to the parser or mapper in this process or to the host
// as a command. Command runs that must fail mostly end in ExpectRefused, which looks at the exit
// status, the number of error lines and how the first one starts. Inputs are placed in scratch
// plug-in folders, so the built plug-in itself is left unedited.
void Spill(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Counts line breaks, so a last line without one is not counted: "a\nb" gives 1.
size_t Lines(const std::string &text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A refused run: exit status 2 and at most two lines on standard error, the
// first starting with `error`.
void ExpectRefused(const CommandResult &result, const std::string &error) {
  EXPECT_EQ(2, result.status) << result.err;
  // The second line leaves room for a usage hint after the error.
  EXPECT_LE(Lines(result.err), 2u) << result.err;
  // Position 0 makes this a prefix match: the error must open the output, while whatever follows
  // it, such as a system message, is left open.
  EXPECT_EQ(0u, result.err.find(error)) << result.err;
}

// ------------------------------------------------------- resource files ---

// A token of a megabyte where each error names one: the error quotes no more
// than a few dozen characters of it.
TEST(HostileResources, ErrorsQuoteAHugeTokenBriefly) {
  const std::string word(1 << 20, 'Q');
  const std::string digits(1 << 20, '9');
  const Symbols symbols = {{"FRESNEL_IOR", 1000}};
  // Each closure keeps its own copy of body, because the argument is gone by the time the case
  // runs. The symbols are held by reference and outlive the table.
  const auto description = [&](const std::string &body) {
    return [&symbols, body] {
      ParseDescription("x.res", "CONTAINER Xfresnel { NAME Xfresnel; " + body + " }", symbols, "x.h",
                       "Xfresnel");
    };
  };
  const struct {
    const char *error;
    std::function<void()> parse;
  } cases[] = {
      {"is not defined in", description("REAL " + word + " { }")},
      {"does not repeat",
       [&] {
         // The container is still called Xfresnel, so the huge NAME is the one thing that
         // disagrees and must be quoted in the error.
         ParseDescription("x.res", "CONTAINER Xfresnel { NAME " + word + "; }", symbols, "x.h", "Xfresnel");
       }},
      {"unknown entry", description(word + ";")},
      {"unknown property", description("REAL FRESNEL_IOR { " + word + " 1; }")},
      {"is out of range", description("REAL FRESNEL_IOR { MIN " + digits + ".0; }")},
      {"does not fit in 32 bits", [&] { ParseSymbolHeader("x.h", "enum { A = " + digits + " };"); }},
      {"is defined twice", [&] { ParseSymbolHeader("x.h", "enum { " + word + ", " + word + " };"); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.error);
    const std::string what = ErrorOf<ResourceError>(c.parse);
    // Both conditions are needed: the first shows that the intended error was raised and not an
    // earlier one, the second that the megabyte token was cut. The failure text is cut as well, to
    // keep the test log readable.
    EXPECT_NE(std::string::npos, what.find(c.error)) << what.substr(0, 200);
    EXPECT_LT(what.size(), 200u) << what.substr(0, 200);
  }
}

std::string NestedGroups(int depth) {
  std::string text = "CONTAINER Xfresnel { NAME Xfresnel;\n";
  for (int i = 0; i < depth; ++i) text += "GROUP ID_SHADERPROPERTIES {\n";
  text += "REAL FRESNEL_IOR { }\n";
  for (int i = 0; i < depth; ++i) text += "}\n";
  return text + "}\n";
}

TEST(HostileResources, GroupsNestNoDeeperThanTheLimit) {
  const Symbols symbols = {{"FRESNEL_IOR", kIorId}};
  // 64 levels is the deepest nesting accepted, and the parameter at the bottom must still be
  // found.
  EXPECT_EQ(1u, ParseDescription("f", NestedGroups(64), symbols, "x.h", "Xfresnel").parameters.size());
  for (const int depth : {65, 3000, 18000}) {
    SCOPED_TRACE(depth);
    EXPECT_EQ("f:66: GROUP ID_SHADERPROPERTIES nests deeper than 64 levels", ErrorOf<ResourceError>([&] {
                ParseDescription("f", NestedGroups(depth), symbols, "x.h", "Xfresnel");
              }));
  }
  // Through the command too: 18000 levels are 522 KB, under the size limit.
  ScratchPlugin plugin;
  plugin.Write("description/Xfresnel.res", NestedGroups(18000));
  ExpectRefused(RunCommand(Host("info --plugin " + plugin.folder())),
                "orvane-host: " + plugin.folder() +
                    "/orvane.so failed to start: "
                    "register_description: " +
                    plugin.folder() +
                    "/res/description/Xfresnel.res:66: GROUP "
                    "ID_SHADERPROPERTIES nests deeper than 64");
}

TEST(HostileResources, ResourceFilesMustBeRegularFiles) {
  ScratchPlugin plugin;
  const std::string table = plugin.folder() + "/res/strings_us/c4d_strings.str";
  fs::remove(table);
  // mkfifo fails on a path that exists, hence the removal before it. Opening a FIFO for reading
  // normally blocks until a writer comes, and none does here.
  ASSERT_EQ(0, mkfifo(table.c_str(), 0600));
  // If the host waited on the FIFO, timeout would end it after 20 seconds with status 124, and the
  // expected status 2 would turn the hang into a failed test.
  ExpectRefused(RunCommand("timeout 20 " + Host("info --plugin " + plugin.folder())),
                "orvane-host: " + plugin.folder() +
                    "/orvane.so could not load its resource: resource_load: " + table +
                    ": is not a regular file");
  // A link to a regular file is read as the file.
  fs::remove(table);
  // The link is put where the FIFO was, so the same path now succeeds: what counts is the kind of
  // file the path leads to, not that the path is a link.
  fs::create_symlink(BuiltPluginFolder() + "/res/strings_us/c4d_strings.str", table);
  const CommandResult linked = RunCommand(Host("info --plugin " + plugin.folder()));
  EXPECT_EQ(0, linked.status) << linked.err;
}

// -------------------------------------------------------------- Mach-O ---

// The built macOS module's bytes, with the records a test edits.
class MachOFile {
public:
  // Records where each load command starts by stepping from the end of the header by cmdsize.
  // Nothing is bounds-checked, so the bytes must be a well-formed module at this point; damage is
  // done afterwards. The offsets stay good because Put overwrites in place and Append adds at the
  // end.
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
    // Copying the bytes out avoids reading a record through a misaligned pointer. T must be
    // trivially copyable, and the caller must keep offset + sizeof(T) within the file.
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }
  template <typename T> void Put(size_t offset, const T &value) {
    std::memcpy(&bytes_[offset], &value, sizeof value);
  }

  // The offset of the first load command of kind cmd (and segment name).
  size_t Command(uint32_t cmd, const char *segment = nullptr) const {
    for (const size_t offset : commands_) {
      if (Get<macho::load_command>(offset).cmd != cmd) continue;
      // The record is read as a segment command once a name is given, so pass a name with
      // LC_SEGMENT_64 alone. Without a name the first command of the kind is taken.
      if (segment == nullptr || std::strcmp(Get<macho::segment_command_64>(offset).segname, segment) == 0)
        return offset;
    }
    // Throwing ends the test with a clear reason, where a made-up offset would let the edit land
    // in some other record.
    throw std::runtime_error("no such load command");
  }

  // Edits the record at a command's offset.
  template <typename T>
  void Edit(uint32_t cmd, const std::function<void(T &)> &edit, const char *segment = nullptr) {
    // T has to be the record type that belongs to cmd, since the same number of bytes is read and
    // written back. Fields that edit leaves alone keep the values of the built module.
    const size_t offset = Command(cmd, segment);
    T record = Get<T>(offset);
    edit(record);
    Put(offset, record);
  }

  // Appends bytes at the end of the file; answers their offset.
  uint32_t Append(const std::string &more) {
    // The offset is taken before the bytes are added, so it points at the first new byte. No
    // padding is inserted, and tables already in the file do not move.
    const size_t offset = bytes_.size();
    bytes_ += more;
    return static_cast<uint32_t>(offset);
  }

  // The offset of the external symbol table entry named name.
  size_t Symbol(const std::string &name) const {
    const auto symtab = Get<macho::symtab_command>(Command(macho::LC_SYMTAB));
    for (uint32_t i = 0; i < symtab.nsyms; ++i) {
      // An nlist_64 entry takes 16 bytes, so entry 3 lies 48 bytes after symoff.
      const size_t entry = symtab.symoff + 16u * i;
      const macho::nlist_64 symbol = Get<macho::nlist_64>(entry);
      // Names are compared as the file stores them, with the leading underscore: _c4d_main here is
      // what DynamicLibrary::Symbol is asked for as c4d_main. c_str() puts a NUL after the last
      // byte of the file, which stops the comparison even for a name that runs to the end.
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

// Empty when no macOS folder is configured; the tests that start from the built module skip
// themselves then.
std::string MacOSModule() {
  const std::string folder = ORVANE_TEST_MACOS_FOLDER;
  return folder.empty() ? "" : folder + "/orvane.dylib";
}

// A symbol table of count external symbols in __TEXT, all named by the
// string table's first byte, over a string table of names bytes.
void ReplaceSymbols(MachOFile &file, const std::string &names, uint32_t count) {
  const uint64_t text =
      file.Get<macho::segment_command_64>(file.Command(macho::LC_SEGMENT_64, "__TEXT")).vmaddr;
  // The new tables go at the end of the file and the old ones stay where they were, no longer
  // referred to. The strings are appended first and the entries directly after them.
  const uint32_t stroff = file.Append(names);
  std::string entries;
  for (uint32_t i = 0; i < count; ++i) {
    // Name offset 0 makes every entry share the first string. The address, 16 bytes into __TEXT,
    // lies in the segment that holds the module's code, so the entries raise no complaint about
    // where they point.
    macho::nlist_64 symbol{0, macho::N_EXT | macho::N_SECT, 1, 0, text + 16};
    entries.append(reinterpret_cast<const char *>(&symbol), sizeof symbol);
  }
  const uint32_t symoff = file.Append(entries);
  file.Edit<macho::symtab_command>(macho::LC_SYMTAB, [&](macho::symtab_command &s) {
    s.symoff = symoff;
    s.nsyms = count;
    s.stroff = stroff;
    // The size covers exactly the given bytes. Whether the table ends with a NUL is therefore up
    // to the caller, and the two callers differ in just that.
    s.strsize = static_cast<uint32_t>(names.size());
  });
}

// __DATA grown to 1 MiB, of which the file fills its first page, and one
// rebase at its third page.
void RebaseInZeroFill(MachOFile &f) {
  using macho::segment_command_64;
  // __LINKEDIT has to make way for the larger __DATA, which then runs from 0x3000 to 0x3000 +
  // 0x100000 = 0x103000. Left in place, it would be overlapped, and the file would be refused for
  // that instead of for the rebase.
  f.Edit<segment_command_64>(
      macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmaddr = 0x103000; }, "__LINKEDIT");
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
  const size_t entry = f.Symbol("_c4d_main");
  macho::nlist_64 symbol = f.Get<macho::nlist_64>(entry);
  // Only the address changes, not the section number in the entry, so an error that names __DATA
  // shows that the segment is found from the address.
  symbol.n_value = f.Get<macho::segment_command_64>(f.Command(macho::LC_SEGMENT_64, "__DATA")).vmaddr;
  f.Put(entry, symbol);
}

// The mappings this process holds.
size_t MappingCount() { return Lines(Slurp("/proc/self/maps")); }

TEST(HostileMachO, ARefusedFileLeavesNoMappingBehind) {
  if (MacOSModule().empty()) GTEST_SKIP() << kNoMacModule;
  MachOFile file(Slurp(MacOSModule()));
  ExportFromData(file);
  ScratchPlugin plugin;
  Spill(plugin.folder() + "/orvane.dylib", file.bytes());
  // Counted after the module is read and the scratch folder made, so that their memory is not
  // taken for a leak.
  const size_t before = MappingCount();
  for (int i = 0; i < 200; ++i) {
    std::string error;
    ASSERT_EQ(nullptr, OpenMachOImage(plugin.folder() + "/orvane.dylib", error));
  }
  // The margin of 20 allows for mappings the allocator makes on its own, and is far below the 200
  // that one leaked mapping per refusal could add up to.
  EXPECT_LT(MappingCount(), before + 20);
}

TEST(HostileMachO, CraftedFilesAreRefusedNamingWhere) {
  if (MacOSModule().empty()) GTEST_SKIP() << kNoMacModule;
  using macho::dyld_info_command;
  using macho::segment_command_64;
  // Read once; each case edits a copy of its own, so no damage carries over from one case to the
  // next.
  const std::string original = Slurp(MacOSModule());
  const struct {
    const char *what;
    std::function<void(MachOFile &)> edit;
    std::string error; // what the mapper says, after "the Mach-O file "
  } cases[] = {
      {"rebase opcodes that repeat 2^63 times with a skip of -8",
       [](MachOFile &f) {
         // set segment 1, offset 0; rebase ULEB times skipping ULEB; done.
         const std::string opcodes = std::string("\x21\x00\x80", 3) + std::string(9, '\x80') + "\x7f" +
                                     std::string("\xf8\xff\xff\xff\xff\xff\xff\xff\xff\x01\x00", 11);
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
               // Both sizes are reduced together, so the file still fills the whole segment and
               // the size 0x10 is what is left to object to. The address and file offset keep
               // their whole-page values.
               s.vmsize = 16;
               s.filesize = 16;
             },
             "__DATA");
       },
       "has segment __DATA (load command 1) at address 0x3000, file offset 0x3000 and size 0x10, which are "
       "not "
       "whole 4 KiB pages"},
      {"a __DATA that starts inside __TEXT's last page",
       [](MachOFile &f) {
         // Moves the start from 0x3000 to 0x3010, which is not a multiple of 0x1000.
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmaddr += 16; }, "__DATA");
       },
       "has segment __DATA (load command 1) at address 0x3010, file offset 0x3000 and size 0x1000, which are "
       "not "
       "whole 4 KiB pages"},
      {"a GiB of zero fill",
       [](MachOFile &f) {
         // __DATA then reaches from 0x3000 to 0x3000 + 0x3fffd000 = 0x40000000, exactly where
         // __LINKEDIT now begins, so nothing overlaps. The total in the error, 1073750016, is that
         // GiB plus 8192 bytes for __LINKEDIT. The refusal rests on address space asked for, as
         // the file itself does not grow.
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmaddr = 0x40000000; }, "__LINKEDIT");
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmsize = 0x3fffd000; }, "__DATA");
       },
       "asks for 1073750016 bytes of memory, and a module may map at most 268435456 (256 MiB)"},
      {"a rebase in the zero fill", RebaseInZeroFill,
       "rebases 0x5000, outside the part of segment __DATA (load command 1) that the file fills (the rebase "
       "opcode "
       "at offset"},
      {"overlapping segments",
       [](MachOFile &f) {
         // 0x1000 is a whole page, so the address passes the page rule and the collision with
         // __TEXT is what gets reported.
         f.Edit<segment_command_64>(
             macho::LC_SEGMENT_64, [](segment_command_64 &s) { s.vmaddr = 0x1000; }, "__DATA");
       },
       "has overlapping segments: segment __TEXT (load command 0) and segment __DATA (load command 1)"},
      {"a __TEXT that is not executable",
       [](MachOFile &f) {
         // The symbol itself is untouched here: it is the protection of its segment that makes the
         // export unusable.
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
         // Eight bytes into the segment, which shows that the rule covers addresses inside a
         // segment and not just its first byte.
         symbol.n_value = f.Get<segment_command_64>(f.Command(macho::LC_SEGMENT_64, "__LINKEDIT")).vmaddr + 8;
         f.Put(entry, symbol);
       },
       "exports _c4d_main from segment __LINKEDIT (load command 2), which is not executable"},
      {"no rebase information",
       [](MachOFile &f) {
         // The offset is kept and the size alone set to zero, which is enough to count as having
         // no rebase information.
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
    MachOFile file(original);
    c.edit(file);
    Spill(plugin.folder() + "/orvane.dylib", file.bytes());
    std::string error;
    // A refusal is a null library together with a message. The message is matched from its start,
    // up to where it would give offsets that depend on the built module.
    EXPECT_EQ(nullptr, OpenMachOImage(plugin.folder() + "/orvane.dylib", error));
    EXPECT_EQ(0u, error.find("the Mach-O file " + c.error)) << error;
  }
}

TEST(HostileMachO, ManySymbolsSharingOneLongNameCostNoCopies) {
  // 200,000 symbols that all name the same 512 KiB string: the mapper keeps
  // the string table once, whatever points into it.
  if (MacOSModule().empty()) GTEST_SKIP() << kNoMacModule;
  MachOFile file(Slurp(MacOSModule()));
  // The added NUL makes the string table well formed, so this file opens, unlike the similar one
  // among the refused cases. A copy of the name for each symbol would take 200000 times 512 KiB,
  // about 98 GiB.
  ReplaceSymbols(file, std::string(512 << 10, 'x') + '\0', 200000);
  ScratchPlugin plugin;
  Spill(plugin.folder() + "/orvane.dylib", file.bytes());
  std::string error;
  const std::unique_ptr<DynamicLibrary> library = OpenMachOImage(plugin.folder() + "/orvane.dylib", error);
  ASSERT_NE(nullptr, library) << error;
  // No symbol is called c4d_main any more, so the lookup has to go through the shared name and
  // answer null; opening the image does not itself demand that export.
  EXPECT_EQ(nullptr, library->Symbol("c4d_main"));
}

TEST(HostileMachO, AHugeFileIsRefusedBeforeItIsRead) {
  ScratchPlugin plugin;
  const std::string path = plugin.folder() + "/orvane.dylib";
  // These four bytes are the magic number of a 64-bit Mach-O file. They are all the content
  // needed, so this test runs without the built macOS module.
  Spill(path, std::string("\xCF\xFA\xED\xFE", 4));
  // The operand is 64 bits wide because 4 << 30 does not fit in an int. The result, 4294967296
  // bytes, is 64 times the limit of 67108864.
  fs::resize_file(path, uint64_t{4} << 30); // sparse: nothing is written
  ExpectRefused(RunCommand(Host("info --module orvane.dylib --plugin " + plugin.folder())),
                "orvane-host: " + path +
                    " cannot be loaded: the Mach-O file is too large for a module: 4294967296 "
                    "bytes, and a module has at most 67108864");
}

// -------------------------------------------------------- broken modules ---

TEST(HostileModules, HandlesThatAreNoHandlesAreFaultsNotDereferences) {
  const CommandResult result = RunCommand(Host("info --plugin " + Fixture("garbage_handles")));
  EXPECT_EQ(2, result.status);
  // Both diagnostics are looked for anywhere in the output, since one run reports several. Exit
  // status 2 also tells this run from one that crashed.
  EXPECT_NE(std::string::npos, result.err.find("orvane-host: node_container: not a node of this host\n"))
      << result.err;
  EXPECT_NE(std::string::npos,
            result.err.find("orvane-host: container_get_real: not a container of this host\n"))
      << result.err;
}

// --------------------------------------------------------------- output ---

TEST(HostileOutput, WriteErrorsAreErrorsAndTheDeviceStays) {
  const std::string many = [] {
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += "1.6 0 0 0 1 0 0 -1\n";
    return lines;
  }();
  // Writing to /dev/full fails with "No space left on device", so each command meets a failing
  // output without a disk having to be filled.
  const struct {
    std::string arguments;
    std::string input;
    std::string error;
  } cases[] = {
      {"samples > /dev/full", many, "orvane-host: cannot write standard output: No space left on device"},
      {"info > /dev/full", "", "orvane-host: cannot write standard output: No space left on device"},
      {"sample --no-volume > /dev/full", "",
       "orvane-host: cannot write standard output: No space left on device"},
      {"validate --strictness 1 > /dev/full", "",
       "orvane-host: cannot write the check lines: No space left on device"},
#ifdef ORVANE_WITH_RENDER
      {"curve --csv > /dev/full", "", "orvane-host: cannot write standard output: No space left on device"},
      {"preview --size 8x8 --samples 1 -o /dev/full", "",
       "orvane-host: cannot write /dev/full: No space left on device"},
#endif
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    // In a shell of its own, so that its redirection is the one that counts.
    ExpectRefused(RunCommand("sh -c '" + Host(c.arguments) + "'", c.input), c.error);
    // A host that replaced its output by renaming a new file over it, or deleted it after the
    // failure, would leave something other than a character device here.
    struct stat device;
    ASSERT_EQ(0, stat("/dev/full", &device));
    EXPECT_TRUE(S_ISCHR(device.st_mode));
  }
  // A directory can be opened for reading but not read, so the failure comes at the first read and
  // must not pass for an empty input.
  ExpectRefused(RunCommand("sh -c '" + Host("samples < /") + "'"),
                "orvane-host: cannot read standard input: Is a directory");
}

#ifdef ORVANE_WITH_RENDER
// Under a limit on memory that 1024 thread stacks do not fit in, the host
// says it cannot start them, as its own failure: preview refuses, and the
// validator reports the check as the host's error and goes on. (The
// sanitizers reserve more memory than such a limit allows.)
TEST(HostileLimits, ThreadsThatCannotStartAreTheHostsError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers cannot run under a limit on memory";
#endif
  const auto limited = [](const std::string &arguments) {
    // ulimit -v counts KiB, so this is about 780 MiB of address space, where 1024 stacks of the
    // usual 8 MiB would need 8 GiB. The limit is set in the child shell, which leaves the test
    // process alone, and exec lets the host take that shell's place.
    return RunCommand("sh -c 'ulimit -v 800000 && exec " + Host(arguments) + "'");
  };
#ifdef ORVANE_WITH_RENDER
  ExpectRefused(limited("preview --threads 1024 --size 1024x1024 --samples 1 -o /dev/null"),
                "orvane-host: cannot start 1024 threads: ");
#endif
  const CommandResult validate = limited("validate --only loads,threads --threads 1024");
  // Status 1 and not 2: the validator ran to its end and reports a check that did not pass, while
  // loads, which needs no such threads, still passes under the same limit.
  EXPECT_EQ(1, validate.status) << validate.err;
  EXPECT_NE(std::string::npos, validate.out.find("PASS loads: ")) << validate.out;
  EXPECT_NE(
      std::string::npos,
      validate.out.find("ERROR threads: Output on one node from many threads at once returns what one thread "
                        "returns: the host cannot run the check: cannot start 1024 threads: "))
      << validate.out;
  // The shortage must not be put down to the module as a crash.
  EXPECT_EQ(std::string::npos, validate.out.find("crashed")) << validate.out;
}

// A module that registers more shaders from its nodes' alloc and init: the
// host's records of the first stay where they are (under the sanitizers, no
// read of freed memory), and every command answers for it.
TEST(HostileModules, RegisteringFromInitLeavesTheHostsRecordsValid) {
  const std::string plugin = " --plugin " + Fixture("register_in_init");
  const CommandResult info = RunCommand(Host("info" + plugin));
  EXPECT_EQ(0, info.status) << info.err;
  // The parameter is printed from the host's record of the shader, so a record lost or moved
  // during the nested registration would show here.
  EXPECT_NE(std::string::npos, info.out.find("    1000 FRESNEL_IOR REAL default ")) << info.out;
#ifdef ORVANE_WITH_RENDER
  const CommandResult curve = RunCommand(Host("curve --csv" + plugin));
  EXPECT_EQ(0, curve.status) << curve.err;
  EXPECT_EQ(0u, curve.out.find("angle")) << curve.out.substr(0, 200);
  EXPECT_EQ(0, RunCommand(Host("preview --size 8x8 --samples 1 -o /dev/null" + plugin)).status);
#endif
}

// A module's text reaches a line escaped and cut: a megabyte of name with
// line breaks, and a string it never destroyed.
TEST(HostileModules, AModulesTextIsEscapedAndCut) {
  // Without the test's own descriptors, which the module writes to.
  std::string closed;
  // Builds " 3>&- 4>&-" and so on up to 9, which the inner shell applies to the host alone.
  for (int fd = 3; fd < 10; ++fd) closed += " " + std::to_string(fd) + ">&-";
  const CommandResult info = RunCommand("sh -c '" + Host("info --plugin " + Fixture("noisy")) + closed + "'");
  EXPECT_EQ(2, info.status);
  // The name imitates the validator's own success line. Its line breaks must come out as the two
  // characters \n, so that the text cannot begin a line of its own, and the cut is marked with an
  // ellipsis and the full length of 1048576 bytes.
  EXPECT_NE(
      std::string::npos,
      info.out.find("plug-in 1022669 \"\\nvalidate: all 19 checks passed at strictness 5 (seed 1)\\n\\nva"
                    "\xE2\x80\xA6(1048576 bytes)\": shader, info 0\n"))
      << info.out.substr(0, 300);
  // Covers both streams together, so the megabyte cannot slip out through a diagnostic either.
  EXPECT_LT(info.out.size() + info.err.size(), 1000u);
  EXPECT_NE(std::string::npos,
            info.err.find(
                "orvane-host: at unload: string \"\\nPASS: injected by the module\\n\" was not destroyed"))
      << info.err;
}

// Calls into the table from another thread, or after the module's end, do
// nothing but leave a diagnostic saying so.
TEST(HostileModules, CallsOutOfTheirStateAreRecorded) {
  // Loaded into this process and not run through the host command, because the diagnostics and the
  // count of live strings are read from the Module object.
  std::unique_ptr<Module> module = Module::Load(Fixture("late_calls"));
  module->StartOrThrow();
  EXPECT_EQ(ORV_ANSWER_OK, module->End());
  // Called after the end on purpose: Main still answers, and the calls the module makes from then
  // on must be recorded and otherwise ignored.
  EXPECT_EQ(ORV_ANSWER_QUERY, module->Main(ORV_ACTION_QUERY));
  const std::vector<std::string> found = module->diagnostics();
  // The order is part of the expectation: first the two calls from the other thread, then the two
  // made after the end.
  EXPECT_EQ((std::vector<std::string>{"string_create from a thread other than the main thread",
                                      "string_destroy from a thread other than the main thread",
                                      "string_create after the module's last end",
                                      "string_destroy after the module's last end"}),
            found);
  // The late string_create calls must not have left a string behind.
  EXPECT_EQ(0u, module->live_strings());
}

// Outputs that name links, read-only files, the plug-in itself or one file
// twice: a link stays a link and its file is written, a file keeps its
// permission bits, and what may not be written is refused with the file
// left as it was.
TEST(HostileOutput, LinksArePathsToTheirFilesAndThePluginIsNeverOverwritten) {
  ScratchPlugin plugin;
  // The parent of the plug-in folder, so these outputs are outside the plug-in and the rules that
  // protect it do not apply to them.
  const std::string dir = plugin.folder() + "/..";
  const std::string validate = "validate --only loads --plugin " + plugin.folder();
  Spill(dir + "/real.json", "old");
  // The target is relative and so is resolved from the folder of the link, not from the folder the
  // host runs in.
  fs::create_symlink("real.json", dir + "/link.json");
  ASSERT_EQ(0, RunCommand(Host(validate + " --json " + dir + "/link.json")).status);
  EXPECT_TRUE(fs::is_symlink(dir + "/link.json"));
  EXPECT_EQ(0u, Slurp(dir + "/real.json").find("{")) << "the link's file holds the report";

  // The link's target does not exist yet. The report must create made.json and leave the link
  // standing, not put a file in the link's place.
  fs::create_symlink("made.json", dir + "/dangling.json");
  ASSERT_EQ(0, RunCommand(Host(validate + " --json " + dir + "/dangling.json")).status);
  EXPECT_TRUE(fs::is_symlink(dir + "/dangling.json"));
  EXPECT_TRUE(fs::is_regular_file(dir + "/made.json"));

  Spill(dir + "/kept.xml", "old");
  // Mode 0640 differs from the 0644 that a newly made file gets under the common umask 022, so a
  // file that was replaced without its bits being carried over would be noticed.
  fs::permissions(dir + "/kept.xml", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(0, RunCommand(Host(validate + " --junit " + dir + "/kept.xml")).status);
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
            fs::status(dir + "/kept.xml").permissions() & fs::perms::mask);

  Spill(dir + "/read-only.json", "old");
  fs::permissions(dir + "/read-only.json", fs::perms::owner_read | fs::perms::group_read);
  ExpectRefused(RunCommand(Host(validate + " --json " + dir + "/read-only.json")),
                "orvane-host: " + dir + "/read-only.json: not writable");
  // The refusal has to come before the file is opened for truncation, or the old content would be
  // lost.
  EXPECT_EQ("old", Slurp(dir + "/read-only.json"));

  const std::string module = plugin.folder() + "/orvane.so";
  const std::string module_bytes = Slurp(module);
  fs::create_symlink(module, dir + "/module-link");
  // These cases reach a protected file by its own path and through a link, and name one file twice
  // by two different paths. Comparing path strings would miss the linked ones; the files behind
  // the paths have to be compared.
  const struct {
    std::string arguments;
    std::string error;
  } refused[] = {
      {validate + " --json " + module, "orvane-host: " + module + " is the module under test"},
      {validate + " --junit " + dir + "/module-link",
       "orvane-host: " + dir + "/module-link is the module under test"},
      {validate + " --json " + plugin.folder() + "/res/c4d_symbols.h",
       "orvane-host: " + plugin.folder() + "/res/c4d_symbols.h is in the plug-in's resources"},
      {validate + " --json " + dir + "/link.json --junit " + dir + "/real.json",
       "orvane-host: --json and --junit name the same file"},
#ifdef ORVANE_WITH_RENDER
      {"preview --size 8x8 --samples 1 --plugin " + plugin.folder() + " -o " + dir + "/module-link",
       "orvane-host: " + dir + "/module-link is the module under test"},
      {"curve --plugin " + plugin.folder() + " -o " + plugin.folder() + "/res/new.svg",
       "orvane-host: " + plugin.folder() + "/res/new.svg is in the plug-in's resources"},
#endif
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.arguments);
    ExpectRefused(RunCommand(Host(c.arguments)), c.error);
  }
  EXPECT_EQ(module_bytes, Slurp(module));
  // new.svg did not exist before, so the protection covers the whole resource folder and not just
  // the files already in it.
  EXPECT_FALSE(fs::exists(plugin.folder() + "/res/new.svg"));
}

// Standard output as a file: "-", or /dev/stdout, whose link stays.
TEST(HostileOutput, StandardOutputIsWrittenInPlace) {
  const CommandResult dash = RunCommand(Host("validate --only loads --json -"));
  EXPECT_EQ(0, dash.status) << dash.err;
  EXPECT_EQ(0u, dash.out.find("{")) << dash.out;
  EXPECT_NE(std::string::npos, dash.err.find("PASS")) << "the check lines go to standard error";
  // accept takes a single complete JSON value, so a check line mixed into the output, or a second
  // report, would fail here.
  EXPECT_TRUE(nlohmann::json::accept(dash.out)) << "one report, whole";
  // Standard output is a pipe to cat in the first pass and whatever RunCommand provides in the
  // second. The shell reports the status of the last command in a pipeline, so in the first pass
  // it is the search for the report that tells whether the host wrote it.
  for (const char *through : {" | cat", ""}) {
    SCOPED_TRACE(through);
    const CommandResult device =
        RunCommand("sh -c '" + Host("validate --only loads --junit /dev/stdout") + through + "'");
    EXPECT_EQ(0, device.status) << device.err;
    EXPECT_NE(std::string::npos, device.out.find("<testsuites>")) << device.out;
    // Renaming a finished file over the path would have turned this link into a regular file.
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  }
}

TEST(HostileOutput, AFailedRenderLeavesTheOldImage) {
  ScratchPlugin unnamed; // registers no shader: the render fails after the output is checked
  unnamed.Write("strings_us/c4d_strings.str", "STRINGTABLE { IDS_FRESNEL \"\"; }\n");
  const std::string image = unnamed.folder() + "/old.png";
  // The image lies in the plug-in folder but outside res/ and is not the module, so the output
  // path is accepted and the run goes on to fail later.
  Spill(image, "the old image");
  for (const char *command : {"preview --size 8x8", "curve"}) {
    SCOPED_TRACE(command);
    ExpectRefused(RunCommand(Host(std::string(command) + " --plugin " + unnamed.folder() + " -o " + image)),
                  "orvane-host: " + unnamed.folder() + "/orvane.so registered no shader");
    EXPECT_EQ("the old image", Slurp(image));
  }
  // Nothing but the image is left beside it.
  size_t files = 0;
  // Each regular file adds 1. The iterator does not descend into res/, so a temporary file left by
  // a failed render would raise the count to 3.
  for (const auto &entry : fs::directory_iterator(unnamed.folder())) files += entry.is_regular_file();
  EXPECT_EQ(2u, files) << "orvane.so and old.png";
}

#endif

// ---------------------------------------------------------------- input ---

TEST(HostileInput, LongLinesAndTokensAreRefusedBriefly) {
  const std::string long_token(1 << 20, 'x');
  // The input is one line of 1048576 bytes without a line break, so the limit has to act while the
  // line is being read, not once its end is found.
  ExpectRefused(RunCommand(Host("samples"), std::string(1 << 20, '1')),
                "orvane-host: samples: line 1: longer than 65536 bytes");
  const CommandResult token =
      RunCommand(Host("samples"), "1.6 0 none\n" + long_token.substr(0, 60000) + " 0 none\n");
  ExpectRefused(token, "orvane-host: samples: line 2: IOR "
                       "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a number");
  // ExpectRefused looks at the start of the message and the number of its lines, so the length
  // needs a bound of its own to show that the token was not printed in full elsewhere.
  EXPECT_LT(token.err.size(), 120u);
  const CommandResult argument = RunCommand(Host("sample --no-volume --ior " + long_token.substr(0, 100000)));
  ExpectRefused(
      argument,
      "orvane-host: --ior 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a number" +
          HelpHint("sample"));
  // The bound is wider than for the input line because the refusal of an argument is followed by
  // the help hint.
  EXPECT_LT(argument.err.size(), 160u);
}

} // namespace
} // namespace orvane::test
