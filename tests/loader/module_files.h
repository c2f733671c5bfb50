// Small module files of each format made here, with the imports a test asks
// for: ELF (32- and 64-bit, either hash table), PE (PE32 and PE32+, with
// delay-load imports and imports by ordinal) and 64-bit Mach-O (in a two-level
// namespace or a flat one). Each gives the offsets of its records, which
// tests that damage a file edit. The files hold no code; they are read, never
// loaded.
#ifndef ORVANE_TESTS_MODULE_FILES_H
#define ORVANE_TESTS_MODULE_FILES_H

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace orvane::test {

// A file's bytes, with the records written at offsets.
class FileImage {
public:
  template <typename T> void Put(size_t offset, const T &value) {
    if (bytes.size() < offset + sizeof value) bytes.resize(offset + sizeof value);
    std::memcpy(&bytes[offset], &value, sizeof value);
  }
  template <typename T> T Get(size_t offset) const {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
  }
  // Appends text with its NUL; answers its offset.
  size_t Text(const std::string &text) {
    const size_t offset = bytes.size();
    bytes.append(text).push_back('\0');
    return offset;
  }
  // Pads the file with zeros to a multiple of alignment.
  void Align(size_t alignment) { bytes.resize((bytes.size() + alignment - 1) / alignment * alignment); }

  std::string bytes;
  // Where each record lies, by a name the maker gives it ("dynamic",
  // "symbols", "strings", ...).
  std::map<std::string, size_t> at;
};

// A symbol of a file made here: undefined unless defined; from library, the
// name of a library it links, or "" for whichever library the loader finds
// it in. For PE, a name "#N" is an import by ordinal N.
struct MadeSymbol {
  std::string name;
  std::string library;
  bool weak = false;
  bool defined = false;
};

enum class ElfHash { SysV, Gnu };
// An ELF shared object of that class (32 or 64) that needs libraries and
// has symbols; a symbol with a library is versioned from it.
FileImage MakeElf(int bits, ElfHash hash, const std::vector<std::string> &libraries,
                  const std::vector<MadeSymbol> &symbols);

// A PE DLL (PE32 for 32 bits, PE32+ for 64) importing each symbol from its
// library, the libraries in delayed through the delay-load directory.
FileImage MakePe(int bits, const std::vector<MadeSymbol> &symbols,
                 const std::vector<std::string> &delayed = {});

// A 64-bit Mach-O dynamic library linking libraries, with symbols;
// two_level names each undefined symbol's library by its ordinal.
FileImage MakeMachO(bool two_level, const std::vector<std::string> &libraries,
                    const std::vector<MadeSymbol> &symbols);

} // namespace orvane::test

#endif
