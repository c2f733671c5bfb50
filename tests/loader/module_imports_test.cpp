// What a module imports, read from its file: the built modules import
// nothing; files made here in each format and class give back the imports
// they were made with; the host's own files and the fixtures read as
// binutils reads them; and damaged or hostile files are refused with one
// line naming the record at fault, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "loader/elf_format.h"
#include "loader/macho_format.h"
#include "loader/module_imports.h"
#include "loader/pe_format.h"
#include "module_files.h"
#include "support/splitmix.h"
#include "test_support.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

// Tests on made files go through here, in memory, while files on disk go through ListedOf.
// FileImage keeps its bytes in a std::string, so they are copied into the uint8_t vector the
// reader takes. An empty result means the file was refused, and error then holds the reason.
std::optional<ModuleImports> Read(const std::string &bytes, std::string &error) {
  return ImportsOfModuleBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

// What a reader gave, one line each: "library L", then each function as
// DescribeImport shows it.
std::vector<std::string> Listed(const ModuleImports &imports) {
  // Libraries come before functions, each group in the reader's order, so comparing two lists
  // checks order as well as content. Library names go in raw here. Only the function lines pass
  // through DescribeImport, which escapes and cuts what it shows.
  std::vector<std::string> lines;
  for (const std::string &library : imports.libraries) lines.push_back("library " + library);
  for (const ImportedFunction &function : imports.functions) lines.push_back(DescribeImport(function));
  return lines;
}

// For a file that can't be read this records a failure and returns an empty list. It uses
// EXPECT_TRUE because gtest's ASSERT macros need a function returning void. A caller that expects
// no imports therefore still fails on an unreadable file, although its own comparison with an
// empty list holds.
std::vector<std::string> ListedOf(const std::string &path) {
  std::string error;
  const std::optional<ModuleImports> imports = ReadModuleImports(path, error);
  EXPECT_TRUE(imports) << path << ": " << error;
  return imports ? Listed(*imports) : std::vector<std::string>{};
}

// The shell's own lookup decides, so the answer follows the PATH the tests run with. The name goes
// into the command unquoted and must be a plain program name.
bool HasProgram(const std::string &name) {
  return RunCommand("command -v " + name + " >/dev/null").status == 0;
}

TEST(ModuleImports, TheBuiltLinuxModuleImportsNothing) {
  const std::vector<std::string> read = ListedOf(BuiltPluginFolder() + "/" + kLinuxModule);
#if ORVANE_TEST_HOSTED_MODULE
  // A sanitizer build's module is built on the C runtime.
  EXPECT_NE(read.end(), std::find(read.begin(), read.end(), "library libc.so.6"));
#else
  EXPECT_EQ(std::vector<std::string>{}, read);
#endif
}

TEST(ModuleImports, TheBuiltWindowsAndMacOSModulesImportNothing) {
  std::vector<std::string> modules;
  // Either folder may be unset, and each one that is set adds its modules. The test skips only
  // when neither adds one. A module absent from a folder that is set is a failure, reported by
  // ListedOf.
  if (!PackageFolder().empty())
    for (const std::string &module : {kWindowsX64Module, kWindowsX86Module, kMacOSModule})
      modules.push_back(PackageFolder() + "/" + module);
  if (!UnstrippedMacOSFolder().empty()) modules.push_back(UnstrippedMacOSFolder() + "/" + kMacOSModule);
  if (modules.empty()) GTEST_SKIP() << kNoPackage;
  for (const std::string &module : modules) EXPECT_EQ(std::vector<std::string>{}, ListedOf(module)) << module;
}

// The same imports in each format and class, and what each reads back.
TEST(ModuleImports, FilesMadeHereGiveBackTheirImports) {
  const std::vector<std::string> elf_libraries = {"libc.so.6", "libm.so.6"};
  // The fields are name, library, weak and defined, in that order. The defined c4d_main sits
  // between undefined symbols, so a reader that listed defined symbols, or stopped at one, would
  // not give elf_read.
  const std::vector<MadeSymbol> elf_symbols = {{"malloc", "libc.so.6"},
                                               {"c4d_main", "", false, true},
                                               {"sqrt", "libm.so.6"},
                                               {"__gmon_start__", "", true},
                                               {"free", "libc.so.6"}};
  // These lines are spelled out and not built with DescribeImport, so this test also fixes its
  // wording. The tests against readelf and objdump use DescribeImport on both sides and would not
  // notice a change in it.
  const std::vector<std::string> elf_read = {"library libc.so.6",
                                             "library libm.so.6",
                                             "malloc from libc.so.6",
                                             "sqrt from libm.so.6",
                                             "__gmon_start__ (weak) from any library the loader finds it in",
                                             "free from libc.so.6"};
  // "#17" asks for an import by ordinal, which reads back as "ordinal 17". USER32.dll stands
  // before KERNEL32.dll here, but the cases below delay-load it, and that changes its place in
  // what is read.
  const std::vector<MadeSymbol> pe_symbols = {{"malloc", "msvcrt.dll"},
                                              {"#17", "WS2_32.dll"},
                                              {"MessageBoxA", "USER32.dll"},
                                              {"Sleep", "KERNEL32.dll"}};
  // Delay-loaded imports follow the ordinary ones, among both libraries and functions. That is why
  // USER32.dll and MessageBoxA come last although pe_symbols lists them third.
  const std::vector<std::string> pe_read = {"library msvcrt.dll",      "library WS2_32.dll",
                                            "library KERNEL32.dll",    "library USER32.dll",
                                            "malloc from msvcrt.dll",  "ordinal 17 from WS2_32.dll",
                                            "Sleep from KERNEL32.dll", "MessageBoxA from USER32.dll"};
  const std::vector<std::string> macho_libraries = {"/usr/lib/libSystem.B.dylib", "/usr/lib/libc++.1.dylib"};
  // The four symbols cover a plain import, a weak one, a defined one that must not be listed, and
  // one with no library. In the flat namespace the same symbols lose their libraries, since such a
  // file does not record them.
  const std::vector<MadeSymbol> macho_symbols = {{"_malloc", "/usr/lib/libSystem.B.dylib"},
                                                 {"__ZdlPv", "/usr/lib/libc++.1.dylib", true},
                                                 {"_c4d_main", "", false, true},
                                                 {"_lookup", ""}};
  // The ELF case of odd names shows both treatments of a name: the library line keeps the raw
  // escape byte, while the function line shows it as \x1B and the newline as \n. The name of
  // 100000 letters is cut to its first 60, followed by its full length.
  const struct {
    const char *what;
    FileImage file;
    std::vector<std::string> read;
  } cases[] = {
      {"ELF32, System V hash", MakeElf(32, ElfHash::SysV, elf_libraries, elf_symbols), elf_read},
      {"ELF32, GNU hash", MakeElf(32, ElfHash::Gnu, elf_libraries, elf_symbols), elf_read},
      {"ELF64, System V hash", MakeElf(64, ElfHash::SysV, elf_libraries, elf_symbols), elf_read},
      {"ELF64, GNU hash", MakeElf(64, ElfHash::Gnu, elf_libraries, elf_symbols), elf_read},
      {"ELF64 that defines its one symbol",
       MakeElf(64, ElfHash::Gnu, {}, {{"c4d_main", "", false, true}}),
       {}},
      {"PE32", MakePe(32, pe_symbols, {"USER32.dll"}), pe_read},
      {"PE32+", MakePe(64, pe_symbols, {"USER32.dll"}), pe_read},
      {"PE32+ without imports", MakePe(64, {}), {}},
      {"Mach-O, two-level namespace",
       MakeMachO(true, macho_libraries, macho_symbols),
       {"library /usr/lib/libSystem.B.dylib", "library /usr/lib/libc++.1.dylib",
        "_malloc from /usr/lib/libSystem.B.dylib", "__ZdlPv (weak) from /usr/lib/libc++.1.dylib",
        "_lookup from any library the loader finds it in"}},
      {"Mach-O, flat namespace",
       MakeMachO(false, macho_libraries, macho_symbols),
       {"library /usr/lib/libSystem.B.dylib", "library /usr/lib/libc++.1.dylib",
        "_malloc from any library the loader finds it in",
        "__ZdlPv (weak) from any library the loader finds it in",
        "_lookup from any library the loader finds it in"}},
      {"Mach-O that defines its one symbol", MakeMachO(true, {}, {{"_c4d_main", "", false, true}}), {}},
      // What a line shows of a name is escaped and cut.
      {"ELF64 of names that break a line or run long",
       MakeElf(64, ElfHash::SysV, {"lib\x1b[2J.so"},
               {{"evil\nname", "lib\x1b[2J.so"}, {std::string(100000, 'x'), ""}}),
       {"library lib\x1b[2J.so", "evil\\nname from lib\\x1B[2J.so",
        std::string(60, 'x') + "...(100000 bytes) from any library the loader finds it in"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const std::optional<ModuleImports> imports = Read(c.file.bytes, error);
    // The next line dereferences imports, so a refusal has to stop here. ASSERT_TRUE leaves the
    // whole test, and the cases after a refused one are not run.
    ASSERT_TRUE(imports) << error;
    EXPECT_EQ(c.read, Listed(*imports));
  }
}

// A lookup table may be given by FirstThunk alone, and a delay-load
// descriptor of the first form, which only 32-bit images have, gives
// virtual addresses.
TEST(ModuleImports, PeLookupTablesAreReadInEachForm) {
  for (const int bits : {32, 64}) {
    SCOPED_TRACE(bits);
    FileImage f = MakePe(bits, {{"Sleep", "KERNEL32.dll"}, {"MessageBoxA", "USER32.dll"}}, {"USER32.dll"});
    auto descriptor = f.Get<pe::IMAGE_IMPORT_DESCRIPTOR>(f.at["import descriptors"]);
    // With OriginalFirstThunk at zero the reader has to take the names from the table at
    // FirstThunk. Only the first descriptor is changed, the one for KERNEL32.dll, as USER32.dll is
    // in the delay-load directory.
    descriptor.OriginalFirstThunk = 0;
    f.Put(f.at["import descriptors"], descriptor);
    if (bits == 32) {
      // This has to equal the image base in the file MakePe writes, because the reader takes the
      // base off again to get back to relative addresses.
      const uint32_t base = 0x10000000;
      auto delayed = f.Get<pe::IMAGE_DELAYLOAD_DESCRIPTOR>(f.at["delay-load descriptors"]);
      // A clear lowest bit in Attributes says that the descriptor's fields hold virtual addresses
      // and not addresses relative to the image. The library name, the name table and the table's
      // entry must then all be raised by the base.
      delayed.Attributes = 0;
      delayed.DllNameRVA += base;
      // The file offset of the name table's first entry: the section is mapped at 0x1000 and its
      // bytes start at 0x200, so a table at 0x1080 lies at offset 0x280. This must be worked out
      // before the base is added to the field on the next line.
      const size_t entry = 0x200 + (delayed.ImportNameTableRVA - 0x1000);
      delayed.ImportNameTableRVA += base;
      f.Put(f.at["delay-load descriptors"], delayed);
      // The entry itself points to the function's hint and name, so it becomes a virtual address
      // too. One entry is enough, as USER32.dll gives a single function. The sum leaves the top
      // bit clear, which would otherwise mark an import by ordinal.
      f.Put(entry, f.Get<uint32_t>(entry) + base);
    }
    std::string error;
    const std::optional<ModuleImports> imports = Read(f.bytes, error);
    ASSERT_TRUE(imports) << error;
    EXPECT_EQ((std::vector<std::string>{"library KERNEL32.dll", "library USER32.dll",
                                        "Sleep from KERNEL32.dll", "MessageBoxA from USER32.dll"}),
              Listed(*imports));
  }
}

// The lines of a command's output.
std::vector<std::string> OutputLines(const std::string &command) {
  std::istringstream in(RunCommand(command).out);
  std::vector<std::string> lines;
  // Empty lines are kept as empty strings. PeImportsByObjdump needs them, since a blank line is
  // how it knows that a library's table has ended.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line's words, as the shell splits them.
std::vector<std::string> Words(const std::string &line) {
  // A run of spaces or tabs counts as one separator, so the padding of readelf's and objdump's
  // columns does not shift the word numbers their parsers rely on.
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// What follows the first label in line, up to the next space: "" where
// line has no label.
std::string After(const std::string &line, const std::string &label) {
  // For "Name: GLIBC_2.2.5  Flags: none  Version: 2" and the label "Version: " this gives "2".
  // With no space after the value, find returns npos and the rest of the line is taken. Callers
  // treat "" as a line of another kind.
  const size_t at = line.find(label);
  if (at == std::string::npos) return "";
  const std::string rest = line.substr(at + label.size());
  return rest.substr(0, rest.find(' '));
}

// What readelf says an ELF file imports, as Listed shows it: its needed
// libraries, then its undefined dynamic symbols, each from the library its
// version need names.
std::vector<std::string> ElfImportsByReadelf(const std::string &path) {
  std::vector<std::string> lines;
  for (const std::string &line : OutputLines("readelf -d -W '" + path + "'"))
    if (line.find("(NEEDED)") != std::string::npos) {
      // After stops at a space and not at the bracket, so it gives "libc.so.6]" for "Shared
      // library: [libc.so.6]". The line below drops that last character.
      const std::string library = After(line, "Shared library: [");
      lines.push_back("library " + library.substr(0, library.size() - 1));
    }
  // Version indices to files, from the version needs: each "File:" line,
  // then a "Name: ... Version: N" line for each of its versions.
  std::map<std::string, std::string> files;
  // Holds the library of the latest "File:" line, so the version lines beneath it can be assigned
  // to it. "File: libc.so.6" followed by a line with "Name: GLIBC_2.2.5" and "Version: 2" stores
  // libc.so.6 under "2".
  std::string file;
  for (const std::string &line : OutputLines("readelf -V -W '" + path + "'")) {
    if (!After(line, "File: ").empty())
      file = After(line, "File: ");
    else if (!After(line, "Name: ").empty() && !After(line, "Version: ").empty())
      files[After(line, "Version: ")] = file;
  }
  // "1: 0000000000000000 0 FUNC GLOBAL DEFAULT UND free@GLIBC_2.2.5 (2)"
  for (const std::string &line : OutputLines("readelf --dyn-syms -W '" + path + "'")) {
    const std::vector<std::string> words = Words(line);
    // Word 4 is the binding, word 6 the section index and word 7 the name. The test on the number
    // of words comes first because it guards the indexing. The column headings and the local null
    // symbol at index 0 are dropped here.
    if (words.size() < 8 || words[6] != "UND" || (words[4] != "GLOBAL" && words[4] != "WEAK")) continue;
    const std::string name = words[7].substr(0, words[7].find('@'));
    // A versioned symbol has a ninth word such as "(2)". Taking off its parentheses leaves "2",
    // the key under which the version needs stored the library. An unversioned symbol has eight
    // words and gets no library, as does an index with no entry in the map.
    const std::string library = words.size() > 8 ? files[words[8].substr(1, words[8].size() - 2)] : "";
    lines.push_back(DescribeImport(ImportedFunction{name, library, words[4] == "WEAK"}));
  }
  return lines;
}

// What objdump says a PE file imports, as Listed shows it: each library
// with its functions by name, in the file's order.
std::vector<std::string> PeImportsByObjdump(const std::string &objdump, const std::string &path) {
  // objdump prints each library's functions right below its name, whereas Listed puts all
  // libraries first. The two are therefore gathered apart and joined at the end.
  std::vector<std::string> libraries, functions;
  std::string library;
  for (const std::string &line : OutputLines(objdump + " -p '" + path + "'")) {
    const std::vector<std::string> words = Words(line);
    if (!After(line, "DLL Name: ").empty()) {
      library = After(line, "DLL Name: ");
      libraries.push_back("library " + library);
    } else if (line.empty()) {
      // Clearing the library ends its table. Later tabbed lines of three words, from other parts
      // of objdump's output, are then not taken for functions until another "DLL Name:" appears.
      library.clear();
    } else if (!library.empty() && line[0] == '\t' && words.size() == 3 && words[0] != "vma:") {
      // "\ta1f0\t  283  DeleteCriticalSection": its address, hint and name.
      functions.push_back(DescribeImport(ImportedFunction{words[2], library, false}));
    }
  }
  libraries.insert(libraries.end(), functions.begin(), functions.end());
  return libraries;
}

TEST(ModuleImports, ElfFilesReadAsReadelfReadsThem) {
  if (!HasProgram("readelf")) GTEST_SKIP() << "binutils' readelf is not installed";
  // This build's host, a fixture on the C runtime, and the module on it.
  const std::string extension = fs::path(kLinuxModule).extension().string();
  // Each fixture's file has the same name as its folder, plus the extension taken from the built
  // Linux module's name.
  for (const std::string &path :
       {std::string(ORVANE_TEST_HOST_EXE),
        Fixture("output_allocates_and_locks") + "/output_allocates_and_locks" + extension,
        Fixture("noisy") + "/noisy" + extension}) {
    SCOPED_TRACE(path);
    const std::vector<std::string> read = ListedOf(path);
    // Guards against two empty lists agreeing: ListedOf gives an empty list for a file it can't
    // read, and ElfImportsByReadelf gives one when no line has the form it looks for.
    EXPECT_GT(read.size(), 2u);
    EXPECT_EQ(ElfImportsByReadelf(path), read);
  }
}

TEST(ModuleImports, PeFilesReadAsObjdumpReadsThem) {
  // The Windows hosts and a fixture on the C runtime, where they were built.
  const std::string cross = ORVANE_TEST_CROSS_DIR;
  // Counts the files really compared, so that a run where none of them or no objdump was present
  // shows as skipped and not as passed.
  int compared = 0;
  for (const auto &[kind, objdump, extension] : {std::tuple<std::string, std::string, std::string>{
                                                     "windows-x64", "x86_64-w64-mingw32-objdump", ".cdl64"},
                                                 {"windows-x86", "i686-w64-mingw32-objdump", ".cdl"}}) {
    for (const std::string &path : {cross + "/" + kind + "/orvane-host.exe",
                                    cross + "/" + kind + "/fixtures/noisy/noisy" + extension}) {
      // Checked for each file, so one Windows build or one objdump is enough for part of the test
      // to run. With no cross folder the path would start at the root directory, hence the test
      // for an empty folder first.
      if (cross.empty() || !fs::exists(path) || !HasProgram(objdump)) continue;
      SCOPED_TRACE(path);
      const std::vector<std::string> read = ListedOf(path);
      EXPECT_GT(read.size(), 2u);
      EXPECT_EQ(PeImportsByObjdump(objdump, path), read);
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no Windows host was built, or mingw-w64's objdump is not installed";
}

// One damaged file: made, then edited.
struct Damaged {
  const char *what;
  // A function and not a finished file, so each case is built when the loop reaches it, under its
  // own trace, and starts from a fresh file that no other case has edited.
  std::function<FileImage()> make;
  std::string error; // what the one line must say
};

FileImage Elf64() {
  // The cases below count on this layout. Program header 0 is the loadable segment and 1 the
  // dynamic one, and malloc is dynamic symbol 1, after the null symbol. The defined c4d_main gives
  // the GNU hash table a symbol to hold, as that table covers no undefined ones.
  return MakeElf(64, ElfHash::Gnu, {"libc.so.6"}, {{"malloc", "libc.so.6"}, {"c4d_main", "", false, true}});
}
// One section, .idata, one import descriptor and one function, so the messages below name section
// 0, descriptor 0 and entry 0.
FileImage Pe64() { return MakePe(64, {{"malloc", "msvcrt.dll"}}); }
FileImage MachO() {
  // Load command 0 links the library and command 1 is the symbol table. Command 0 starts at offset
  // 32, after the header, and takes 56 bytes: 24 of fixed fields, then the name of 26 letters with
  // its NUL, padded to 32.
  return MakeMachO(true, {"/usr/lib/libSystem.B.dylib"}, {{"_malloc", "/usr/lib/libSystem.B.dylib"}});
}

// f with the value of the first entry of its dynamic section tagged tag
// replaced.
template <typename Dyn> FileImage WithDynamic(FileImage f, int64_t tag, uint64_t value) {
  // Dyn must be the entry type of the file's class, since its size is the step of the walk. The
  // file is taken by value, so the caller's copy stays as it was.
  for (size_t at = f.at["dynamic"];; at += sizeof(Dyn)) {
    Dyn entry = f.Get<Dyn>(at);
    // DT_NULL ends the section and so bounds the loop. A missing tag throws, which gtest reports
    // as a failure, so a case can't go on with a file that was not damaged.
    if (entry.d_tag == elf::DT_NULL) throw std::runtime_error("no such tag");
    if (entry.d_tag != tag) continue;
    entry.d_val = value;
    f.Put(at, entry);
    return f;
  }
}

template <typename T> FileImage With(FileImage f, const std::string &record, size_t offset, T value) {
  // T sets how many bytes are overwritten, so callers name it to match the field's width. The
  // record must be one the maker has set: the map's [] gives 0 for an unknown name, and the edit
  // would land near the start of the file.
  f.Put(f.at[record] + offset, value);
  return f;
}

// Each damage, refused in one line that names the record, which a reader
// of the file can find.
TEST(ModuleImports, DamagedFilesAreRefusedInOneLineNamingTheRecord) {
  using elf::Elf64_Dyn;
  using elf::Elf64_Phdr;
  const std::string many(70000, 'x');
  std::vector<MadeSymbol> too_many;
  // The <= makes one symbol more than the limit. With a limit of 65536 the names run from f0 to
  // f65536, and the last is the one the refusal names. This list and many are captured by
  // reference in the cases below, so they must be declared before them.
  for (size_t i = 0; i <= kMaxImports; ++i) too_many.push_back({"f" + std::to_string(i), ""});
  const Damaged cases[] = {
      {"an empty file", [] { return FileImage{}; }, "the file is no ELF, PE or Mach-O module"},
      {"a PE header cut short",
       [] {
         FileImage f;
         // The signature is two bytes long and is the whole file. That is enough to be taken for a
         // PE file, but not to hold the four bytes at offset 60.
         f.Put(0, pe::IMAGE_DOS_SIGNATURE);
         return f;
       },
       "the PE file is truncated: the MS-DOS header's pointer to the PE header at offset 60 needs 4 bytes, "
       "and "
       "the file has 2"},
      // ELF
      {"ELF big-endian", [] { return With<unsigned char>(Elf64(), "start", elf::EI_DATA, 2); },
       "the ELF file is not little-endian"},
      {"ELF of class 3", [] { return With<unsigned char>(Elf64(), "start", elf::EI_CLASS, 3); },
       "the ELF file has class 3, neither 32- nor 64-bit"},
      {"ELF cut inside its segment",
       [] {
         FileImage f = Elf64();
         // Leaves 8 bytes of the first dynamic entry. The headers are whole and still state the
         // segment's old size, so the loadable segment is the first record found to be cut.
         f.bytes.resize(f.at["dynamic"] + 8);
         return f;
       },
       "the ELF file is truncated: the contents of the loadable segment of program header 0 at offset 0 "
       "needs"},
      {"ELF program headers of another size",
       [] { return With<uint16_t>(Elf64(), "start", offsetof(elf::Elf64_Ehdr, e_phentsize), 32); },
       "the ELF file has program headers of 32 bytes, where its class has 56"},
      {"ELF program headers past the end",
       [] { return With<uint64_t>(Elf64(), "start", offsetof(elf::Elf64_Ehdr, e_phoff), 1u << 30); },
       "the ELF file is truncated: the program headers at offset 1073741824 needs 112 bytes"},
      {"ELF with two dynamic segments",
       [] { return With<uint32_t>(Elf64(), "program headers", 0, elf::PT_DYNAMIC); },
       "the ELF file has a second dynamic segment in program header 1, after the one in program header 0"},
      {"ELF with overlapping segments",
       [] { return With<uint32_t>(Elf64(), "program headers", sizeof(Elf64_Phdr), elf::PT_LOAD); },
       "the ELF file has parts that overlap: the loadable segment of program header 0 and the loadable "
       "segment "
       "of program header 1"},
      {"ELF string table outside its segment",
       [] { return WithDynamic<Elf64_Dyn>(Elf64(), elf::DT_STRTAB, 0x7000000); },
       "the ELF file has the dynamic string table at address 0x7000000, which no part of the file holds"},
      {"ELF name past its string table",
       [] {
         FileImage f = Elf64();
         // Skips the null symbol and overwrites the name offset, the first field of symbol 1.
         // 0xFFFFFF is the 16777215 in the message.
         f.Put(f.at["symbols"] + sizeof(elf::Elf64_Sym), uint32_t{0xFFFFFF});
         return f;
       },
       "the ELF file has the name of dynamic symbol 1 at offset 16777215 of its string table, which holds"},
      {"ELF name without its NUL",
       [] {
         // Three bytes are too few for the six letters of malloc and its NUL. No library is
         // linked, so the symbol's name is the one refused and not a library's.
         return WithDynamic<Elf64_Dyn>(MakeElf(64, ElfHash::Gnu, {}, {{"malloc", ""}}), elf::DT_STRSZ, 3);
       },
       "the ELF file has the name of dynamic symbol 1 at offset"},
      {"ELF GNU hash bucket far past its chains",
       [] {
         FileImage f = Elf64();
         // The 16 bytes are the GNU hash table's four header words and the 8 its single 64-bit
         // Bloom filter word, so this is the first bucket. A bucket holds the index of the first
         // symbol in its chain, and such a large index puts the chain far outside the file.
         f.Put(f.at["hash"] + 16 + 8, uint32_t{0xFFFFFF00});
         return f;
       },
       "the ELF file has the GNU hash table's last chain at address"},
      {"ELF GNU hash chain without an end",
       [] {
         FileImage f = MakeElf(64, ElfHash::Gnu, {}, {{"c4d_main", "", false, true}});
         // The chain's one entry loses its end bit, and the segment ends
         // after it.
         const size_t chain = f.at["hash"] + 16 + 8 + 4;
         // The lowest bit of a chain entry marks the end of the chain, and 2 has it clear. The
         // offset above passes the header, one Bloom word and one bucket of 4 bytes.
         f.Put(chain, uint32_t{2});
         // The segment starts at offset 0 of the file, so a size of chain + 4 ends it right after
         // this entry. Otherwise the reader could go on into the bytes that follow and might meet
         // a set end bit there.
         f.Put(f.at["program headers"] + offsetof(Elf64_Phdr, p_filesz), uint64_t{chain + 4});
         return f;
       },
       "the ELF file has a GNU hash chain that does not end before its segment does"},
      {"ELF System V hash counting more symbols than the file holds",
       [] {
         FileImage f = MakeElf(64, ElfHash::SysV, {}, {{"malloc", ""}});
         // The second word of a System V hash table is its number of chains, which equals the
         // number of symbols. The reader sizes the symbol table by it, so the table is what the
         // message names.
         f.Put(f.at["hash"] + 4, uint32_t{0xFFFFFFFF});
         return f;
       },
       "the ELF file has the dynamic symbol table at address"},
      {"ELF symbol of a version no need names", [] { return With<uint16_t>(Elf64(), "versions", 2, 9); },
       "the ELF file gives dynamic symbol 1 version 9, which no library's version needs name"},
      {"ELF version needs that run on",
       [] {
         FileImage f = WithDynamic<Elf64_Dyn>(Elf64(), elf::DT_VERNEEDNUM, 0xFFFFFFFF);
         // A step of 1 makes each version need start one byte after the last, and the count set
         // above would allow over four billion of them. The expected text is short because it does
         // not fix which need is refused or why.
         f.Put(f.at["needs"] + offsetof(elf::Elf_Verneed, vn_next), uint32_t{1});
         return f;
       },
       "version need"},
      {"ELF with more imports than the limit", [&] { return MakeElf(64, ElfHash::SysV, {}, too_many); },
       "the ELF file has more than 65536 imports (the function f65536)"},
      {"ELF with names past the limit",
       [&] {
         std::vector<MadeSymbol> long_names;
         // Names 0 to 9 have 70001 letters and the rest 70002. The first 59 come to 4130108 bytes,
         // under the limit of 4194304, and the 60th brings them to 4200110. The null symbol is
         // number 0, so that name belongs to dynamic symbol 60.
         for (int i = 0; i < 70; ++i) long_names.push_back({std::to_string(i) + many, ""});
         return MakeElf(64, ElfHash::SysV, {}, long_names);
       },
       "the ELF file names more than 4194304 bytes of imports (the name of dynamic symbol 60 at offset"},
      // PE
      {"PE header past the end", [] { return With<uint32_t>(Pe64(), "start", pe::kLfanewOffset, 1u << 20); },
       "the PE file is truncated: the PE signature at offset 1048576 needs 4 bytes"},
      {"PE without its signature", [] { return With<uint32_t>(Pe64(), "start", 0x40, 0); },
       "the PE file has no PE signature at offset 64"},
      {"PE optional header of another kind",
       [] { return With<uint16_t>(Pe64(), "optional header", 0, 0x10C); },
       "the PE file has an optional header of kind 0x10c, neither PE32 nor PE32+"},
      {"PE counting more directories than its header holds",
       [] {
         // The optional header's 240 bytes are 112 of fixed fields and 16 directories of 8 bytes
         // each, which is where the 16 in the message comes from.
         return With<uint32_t>(Pe64(), "optional header",
                               offsetof(pe::IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes), 0xFFFFFFFF);
       },
       "the PE file counts 4294967295 data directories, and its 240-byte optional header holds 16"},
      {"PE section table past the end",
       [] {
         return With<uint16_t>(Pe64(), "file header", offsetof(pe::IMAGE_FILE_HEADER, NumberOfSections),
                               0xFFFF);
       },
       "the PE file is truncated: the section table at offset"},
      {"PE section past the end",
       [] {
         return With<uint32_t>(Pe64(), "sections", offsetof(pe::IMAGE_SECTION_HEADER, PointerToRawData),
                               1u << 24);
       },
       "the PE file is truncated: the contents of section 0 (.idata) at offset 16777216"},
      {"PE section whose name breaks the line, past the end",
       [] {
         FileImage f = Pe64();
         // The name is the first field of a section header and fills 8 bytes; the two not given
         // here are zero. The damage is that of the case before, but the message now has to show
         // the newline as \n to stay on one line.
         f.Put(f.at["sections"], std::array<char, 8>{'.', 'i', 'd', '\n', 't', 'a'});
         f.Put(f.at["sections"] + offsetof(pe::IMAGE_SECTION_HEADER, PointerToRawData), uint32_t{1u << 24});
         return f;
       },
       "the PE file is truncated: the contents of section 0 (.id\\nta) at offset 16777216"},
      {"PE import descriptors that run off their section",
       [] {
         FileImage f = Pe64();
         const auto section = f.Get<pe::IMAGE_SECTION_HEADER>(f.at["sections"]);
         // The import directory is the second one, 8 bytes into the directories, and its first
         // field is the address. It is set 8 bytes before the section's end, where a descriptor of
         // 20 bytes does not fit.
         f.Put(f.at["directories"] + 8, section.VirtualAddress + section.VirtualSize - 8);
         return f;
       },
       "the PE file has import descriptor 0 at address"},
      {"PE name outside every section",
       [] {
         FileImage f = Pe64();
         auto descriptor = f.Get<pe::IMAGE_IMPORT_DESCRIPTOR>(f.at["import descriptors"]);
         const size_t entry = 0x200 + (descriptor.OriginalFirstThunk - 0x1000);
         // The top bit of this 64-bit entry is clear, so it is an import by name. The name follows
         // a 2-byte hint, which is why the message gives 0x7fff0002 and not the address written
         // here.
         f.Put(entry, uint64_t{0x7FFF0000});
         return f;
       },
       "the PE file has the name of entry 0 of the lookup table of import descriptor 0 at address "
       "0x7fff0002, "
       "which no part of the file holds"},
      {"PE library name without its NUL",
       [] {
         FileImage f = Pe64();
         auto descriptor = f.Get<pe::IMAGE_IMPORT_DESCRIPTOR>(f.at["import descriptors"]);
         const auto section = f.Get<pe::IMAGE_SECTION_HEADER>(f.at["sections"]);
         descriptor.Name = section.VirtualAddress + section.VirtualSize - 1;
         f.Put(f.at["import descriptors"], descriptor);
         // The library name now starts at the section's last byte, and that byte is no NUL, so the
         // section ends before the name does. The offset adds 0x200, where the section's bytes
         // start in the file.
         f.bytes[0x200 + section.VirtualSize - 1] = 'x';
         return f;
       },
       "the PE file has the library name of import descriptor 0 at offset"},
      {"PE delay-load descriptor below the image's base",
       [] {
         FileImage f = MakePe(64, {{"MessageBoxA", "USER32.dll"}}, {"USER32.dll"});
         f.Put(f.at["delay-load descriptors"], uint32_t{0});
         return f;
       },
       "the PE file has the library name of delay-load import descriptor 0 at address"},
      // Mach-O
      {"Mach-O counting more commands than it has",
       [] { return With<uint32_t>(MachO(), "start", offsetof(macho::mach_header_64, ncmds), 0xFFFFFFFF); },
       "the Mach-O file is truncated: load command 2 at offset"},
      {"Mach-O command of no size",
       [] { return With<uint32_t>(MachO(), "library /usr/lib/libSystem.B.dylib", 4, 0); },
       "the Mach-O file has a malformed load command 0 at offset 32: its size is 0"},
      {"Mach-O library name outside its command",
       [] { return With<uint32_t>(MachO(), "library /usr/lib/libSystem.B.dylib", 8, 200); },
       "the Mach-O file has a library name at offset 200 of load command 0, outside the command's 56 bytes"},
      {"Mach-O library name without its NUL",
       [] {
         FileImage f = MachO();
         // Fills everything from the end of the 24 fixed bytes to the next command, offsets 56 to
         // 87, so the padding after the name can't serve as its NUL.
         for (size_t at = f.at["library /usr/lib/libSystem.B.dylib"] + 24; at < f.at["symtab"]; ++at)
           f.bytes[at] = 'x';
         return f;
       },
       "the Mach-O file has the library name of load command 0 at offset 56 with no NUL before offset 88"},
      {"Mach-O symbol from a library it does not link",
       [] {
         FileImage f = MachO();
         // In a two-level namespace the high byte of n_desc is the library's ordinal, counted from
         // 1. This file links one library, so 7 names none.
         f.Put(f.at["symbols"] + offsetof(macho::nlist_64, n_desc), uint16_t{7 << 8});
         return f;
       },
       "the Mach-O file takes symbol 0 from library 7, and it links 1"},
      {"Mach-O symbol name past its string table",
       [] { return With<uint32_t>(MachO(), "symbols", 0, 0xFFFFFF); },
       "the Mach-O file has the name of symbol 0 at offset 16777215, past its string table of"},
      {"Mach-O symbol table past the end",
       [] { return With<uint32_t>(MachO(), "symtab", offsetof(macho::symtab_command, nsyms), 0xFFFFFFFF); },
       "the Mach-O file is truncated: the symbol table at offset"},
      {"Mach-O string table without a NUL at its end",
       [] {
         FileImage f = MachO();
         // The string table is the last thing in the file, so the file's last byte is the table's
         // last.
         f.bytes.back() = 'x';
         return f;
       },
       "the Mach-O file has a string table that does not end with a NUL"},
      {"Mach-O with a second symbol table",
       [] { return With<uint32_t>(MachO(), "library /usr/lib/libSystem.B.dylib", 0, macho::LC_SYMTAB); },
       "the Mach-O file has a second symbol table in load command 1, after the one in load command 0"},
  };
  for (const Damaged &c : cases) {
    SCOPED_TRACE(c.what);
    FileImage f = c.make();
    std::string error;
    const std::optional<ModuleImports> imports = Read(f.bytes, error);
    // The message dereferences imports, which is sound because gtest evaluates what is streamed
    // only when the assertion fails, and here that means imports has a value.
    ASSERT_FALSE(imports) << "read as " << ::testing::PrintToString(Listed(*imports));
    // The expected text is only part of the message, as many messages go on with offsets or sizes
    // that depend on how the file was laid out.
    EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    EXPECT_EQ(std::string::npos, error.find('\n')) << error;
    // A bound on length as well as on lines, so that a message can't carry a long name from the
    // file in full.
    EXPECT_LT(error.size(), 400u) << error;
  }
}

// Files made here, their bytes changed at random (seeded, so every run
// reads the same files): each is read or refused in one line.
TEST(ModuleImports, RandomlyDamagedFilesAreReadOrRefusedInOneLine) {
  const std::vector<FileImage> files = {
      MakeElf(32, ElfHash::SysV, {"libc.so.6"}, {{"malloc", "libc.so.6"}, {"f", "", true}}),
      Elf64(),
      MakePe(32, {{"malloc", "msvcrt.dll"}, {"#3", "WS2_32.dll"}, {"MessageBoxA", "USER32.dll"}},
             {"USER32.dll"}),
      MakePe(64, {{"malloc", "msvcrt.dll"}, {"#3", "WS2_32.dll"}, {"MessageBoxA", "USER32.dll"}},
             {"USER32.dll"}),
      MachO(),
      MakeMachO(false, {"/usr/lib/libSystem.B.dylib"}, {{"_malloc", ""}, {"_c4d_main", "", false, true}})};
  // Values at the edges of signed and unsigned 8-, 16- and 32-bit fields, where counts, sizes and
  // offsets are likeliest to overflow. Random single bytes would seldom produce them.
  const uint32_t interesting[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  // All files and rounds draw from this one sequence. Adding a file, or one more draw, changes the
  // damage done in every round after it.
  SplitMix64 random{20260101};
  size_t refused = 0, read = 0;
  for (const FileImage &file : files) {
    for (int round = 0; round < 500; ++round) {
      // Each round starts again from the undamaged file, so damage adds up only over the one to
      // four edits of a round.
      std::string bytes = file.bytes;
      const int edits = 1 + random.IntBelow(4);
      for (int e = 0; e < edits; ++e) {
        const size_t at = static_cast<size_t>(random.Below(bytes.size()));
        switch (random.IntBelow(3)) {
        case 0: bytes[at] = static_cast<char>(random.Below(256)); break;
        case 1: {
          const uint32_t value = interesting[random.Below(std::size(interesting))];
          // The value goes to the 4-byte boundary at or below the chosen offset, where 32-bit
          // fields usually lie. Near the end fewer bytes are written: in a file of 10 bytes,
          // offset 9 gives boundary 8 and only 2 bytes are copied.
          std::memcpy(&bytes[at & ~size_t{3}], &value, std::min<size_t>(4, bytes.size() - (at & ~size_t{3})));
          break;
        }
        // Cuts the file at the chosen offset. Offset 0 leaves it empty.
        default: bytes.resize(at); break;
        }
        // Ends the edits, as an empty file has no offset left to draw. The empty file is still
        // given to the reader below.
        if (bytes.empty()) break;
      }
      std::string error;
      const std::optional<ModuleImports> imports = Read(bytes, error);
      // What was read is not compared with anything, since random damage has no known right
      // answer. The check is that the reader returns at all, and that a refusal gives a reason.
      if (imports) {
        ++read;
        continue;
      }
      ++refused;
      ASSERT_FALSE(error.empty());
      ASSERT_EQ(std::string::npos, error.find('\n')) << error;
    }
  }
  // Both outcomes are met: the damage is neither always fatal nor always
  // harmless.
  EXPECT_GT(read, 0u);
  EXPECT_GT(refused, 0u);
}

} // namespace
} // namespace orvane::test
