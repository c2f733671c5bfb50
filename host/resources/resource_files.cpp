/*
 * Reads a resource folder's text files into symbols, string tables and descriptions. A symbol
 * header is parsed first, since its names and numbers give the other files their ids; a
 * description's labels are then joined to its parameters by id. The parsers pass one TokenReader
 * per file along, each taking up where the last stopped, and hand a breach of the grammar to its
 * Fail with the token at fault. LoadDescription checks the name, works out three paths and parses
 * through a cache shared by every folder, while ReadPluginStrings reads its two files anew on each
 * call.
 */
#include "resources/resource_files.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "resources/parsed_files.h"
#include "support/file_path.h"
#include "support/joined_path.h"
#include "support/quote.h"

namespace orvane {

namespace {

constexpr size_t kMaxResourceFileBytes = size_t{1} << 20;
// ReadResourceFile's error prints the limit shifted right by 20 bits, so 1048576 bytes reads as 1
// MiB; a limit of one and a half MiB would be printed as 1.
static_assert(kMaxResourceFileBytes % (size_t{1} << 20) == 0, "the limit is named in whole MiB");
// The longest description name: its files' names (NAME.res) must still fit in
// the 255 bytes a file name may have.
constexpr size_t kMaxResourceNameBytes = 200;
// How deep GROUPs may nest. A real description nests a few levels; the limit
// keeps the reader's recursion, and its stack, small.
constexpr int kMaxGroupDepth = 64;
// The plug-in's own symbol header in res/, as its string table's errors
// name it.
constexpr char kPluginSymbolHeader[] = "c4d_symbols.h";

// The end of the file counts as being on no line, so a directive on the last line passes
// ExpectLineEnd even when no newline follows it.
bool OnLineOf(const Token &token, const Token &other) {
  return token.kind != Token::Kind::End && token.line == other.line;
}

// The rest of a directive's line must be empty.
void ExpectLineEnd(TokenReader &in, const Token &directive) {
  if (OnLineOf(in.Peek(), directive))
    in.Fail(in.Peek(), "unexpected " + Describe(in.Peek()) + " after '#" + directive.text + "'");
}

// The module is compiled from the same header, and C reads a number with
// a leading zero (010) as octal: the host, reading decimal, would number the
// symbol otherwise, so such a value is refused rather than read either way.
void RefuseOctalLooking(const TokenReader &in, const std::string &name) {
  // Only peeks, leaving the number for ExpectInteger. Signs are skipped first, so -010 is refused
  // like 010, while a lone 0 passes because no digit follows it.
  const Token &token = in.Peek();
  if (token.kind != Token::Kind::Integer) return;
  const std::string &text = token.text;
  const size_t first = text.find_first_not_of("+-");
  if (first + 1 < text.size() && text[first] == '0' && text[first + 1] >= '0' && text[first + 1] <= '9')
    in.Fail(token, "the value of " + name + ", " + text +
                       ", has a leading zero, which C reads as octal; write it without the zero");
}

// Symbols without a value count up from the one before, starting at 0, as in C: A, B = 5, C gives
// 0, 5 and 6. An empty enum is accepted.
void ParseEnum(TokenReader &in, Symbols &symbols) {
  in.ExpectWord("enum");
  if (in.Peek().kind == Token::Kind::Identifier)
    in.Fail(in.Peek(), "the enum must be unnamed, found " + Describe(in.Peek()));
  in.ExpectPunct('{', "after enum");
  long long next = 0;
  while (!in.PeekPunct('}')) {
    const Token &name_token = in.Peek();
    const std::string name = in.ExpectIdentifier("a symbol name or '}'");
    if (symbols.count(name)) in.Fail(name_token, name + " is defined twice");
    long long value = next;
    if (in.PeekPunct('=')) {
      in.Next();
      RefuseOctalLooking(in, name);
      value = in.ExpectInteger(("the value of " + name).c_str());
    } else if (value > INT32_MAX) {
      // The count is kept in a long long, so the step past 2147483647 shows as 2147483648 instead
      // of wrapping. Only a symbol that takes this counted value is refused; a last symbol of
      // exactly 2147483647 passes.
      in.Fail(name_token, name + " would be " + std::to_string(value) + ", which does not fit in 32 bits");
    }
    symbols[name] = static_cast<int32_t>(value);
    next = value + 1;
    // Without a comma the list must end here. With one, the loop looks for '}' again, so a
    // trailing comma before the brace is accepted.
    if (!in.PeekPunct(',')) break;
    in.Next();
  }
  in.ExpectPunct('}', "to close the enum");
  in.ExpectPunct(';', "after the enum");
}

// An empty optional means the property was not given, which keeps a missing MIN apart from a MIN
// of 0.
struct Properties {
  std::optional<double> min, max, step;
};

// Reads the whole braced block after a parameter's symbol. The braces are required even where
// nothing may stand in them, as for a BOOL.
Properties ParseProperties(TokenReader &in, ParameterType type, const std::string &symbol) {
  Properties properties;
  in.ExpectPunct('{', ("after " + symbol).c_str());
  while (!in.PeekPunct('}')) {
    const Token &at = in.Peek();
    const std::string key = in.ExpectIdentifier("a property or '}'");
    if (type == ParameterType::Bool) in.Fail(at, "BOOL " + symbol + " takes no properties, found " + key);
    // Points at the field the key names, so that one test catches a repeated key and one
    // assignment stores the value, whichever of the three it is.
    std::optional<double> *slot = key == "MIN"    ? &properties.min
                                  : key == "MAX"  ? &properties.max
                                  : key == "STEP" ? &properties.step
                                                  : nullptr;
    if (slot == nullptr) in.Fail(at, "unknown property " + key + " of " + symbol);
    if (slot->has_value()) in.Fail(at, key + " of " + symbol + " is given twice");
    const std::string value = "the value of " + key;
    *slot = type == ParameterType::Long ? static_cast<double>(in.ExpectInteger(value.c_str()))
                                        : in.ExpectNumber(value.c_str());
    in.ExpectPunct(';', ("after " + key).c_str());
  }
  // The range can be judged only once the block is complete, as MIN and MAX come in either order;
  // an error is therefore reported at the closing brace. Equal bounds pass, and a bound given
  // alone is not compared.
  const Token &close = in.Peek();
  in.ExpectPunct('}', ("to close " + symbol).c_str());
  if (properties.min && properties.max && *properties.min > *properties.max)
    in.Fail(close, "MIN of " + symbol + " is above its MAX");
  return properties;
}

// Walks the nested blocks of one description and fills the Description it was given. What must
// hold across blocks, namely which symbols are taken and whether NAME was seen, lives in members,
// because ParseBlock calls itself for each GROUP.
class DescriptionParser {
public:
  DescriptionParser(TokenReader &in, const Symbols &symbols, const std::string &header, Description &out)
      : in_(in), symbols_(symbols), header_(header), out_(out) {}

  // The entries of a CONTAINER or GROUP block, up to its '}'.
  // depth: the GROUPs around the block, 0 for the CONTAINER's own.
  void ParseBlock(int depth) {
    // The closing '}' is left unread for the caller, which knows what it closes and can say so in
    // the error.
    const bool top = depth == 0;
    while (!in_.PeekPunct('}')) {
      const Token &at = in_.Peek();
      const std::string word = in_.ExpectIdentifier("an entry or '}'");
      if (word == "NAME") {
        if (!top) in_.Fail(at, "NAME belongs to the CONTAINER, not a GROUP");
        if (saw_name_) in_.Fail(at, "NAME is given twice");
        saw_name_ = true;
        const Token &name_at = in_.Peek();
        const std::string name = in_.ExpectIdentifier("the description's name");
        // The name must match the one that ParseDescription already checked after CONTAINER, so
        // the file states it twice in agreement.
        if (name != out_.name) in_.Fail(name_at, "NAME " + name + " does not repeat " + out_.name);
        in_.ExpectPunct(';', "after NAME");
      } else if (word == "INCLUDE") {
        const Token &name_at = in_.Peek();
        const std::string name = in_.ExpectIdentifier("the name of an included description");
        // An INCLUDE is checked against the two known names and then dropped: nothing of it
        // reaches the Description.
        if (name != "Mpreview" && name != "Xbase")
          in_.Fail(name_at, "unknown description " + name + " in INCLUDE");
        in_.ExpectPunct(';', "after INCLUDE");
      } else if (word == "GROUP") {
        const Token &id_at = in_.Peek();
        const std::string id = in_.ExpectIdentifier("the group's id");
        // ID_SHADERPROPERTIES is exempt from Declare: it needs no entry in the symbol header and
        // may head more than one GROUP.
        if (id != "ID_SHADERPROPERTIES") Declare(id_at, id);
        in_.ExpectPunct('{', ("after GROUP " + id).c_str());
        // Checked before the recursion, so the stack never goes past the limit: a GROUP inside 63
        // others makes 64 levels and passes, one more fails.
        if (depth + 1 > kMaxGroupDepth)
          in_.Fail(id_at, "GROUP " + Abbreviate(id) + " nests deeper than " + std::to_string(kMaxGroupDepth) +
                              " levels");
        ParseBlock(depth + 1);
        in_.ExpectPunct('}', ("to close GROUP " + id).c_str());
      } else if (word == "REAL" || word == "BOOL" || word == "LONG") {
        Parameter parameter;
        parameter.type = word == "REAL"   ? ParameterType::Real
                         : word == "BOOL" ? ParameterType::Bool
                                          : ParameterType::Long;
        const Token &symbol_at = in_.Peek();
        parameter.symbol = in_.ExpectIdentifier("the parameter's symbol");
        parameter.id = Declare(symbol_at, parameter.symbol);
        const Properties properties = ParseProperties(in_, parameter.type, parameter.symbol);
        parameter.min = properties.min;
        parameter.max = properties.max;
        parameter.step = properties.step;
        // Parameters from every depth land in one list, in the order of the file; which GROUP held
        // them is not recorded.
        out_.parameters.push_back(parameter);
      } else {
        in_.Fail(at, "unknown entry " + word);
      }
    }
  }

  bool saw_name() const { return saw_name_; }

private:
  // Turns a symbol into its number from the header and marks it as taken. GROUPs and parameters
  // share one set, so a GROUP and a REAL cannot use the same symbol. The last line relies on Fail
  // not returning, since found would otherwise be the end iterator.
  int32_t Declare(const Token &at, const std::string &symbol) {
    const auto found = symbols_.find(symbol);
    if (found == symbols_.end()) in_.Fail(at, symbol + " is not defined in " + header_);
    if (!declared_.insert(symbol).second) in_.Fail(at, symbol + " is declared twice");
    return found->second;
  }

  // The reader, symbols, header name and output are held by reference, so all four must outlive
  // the parser.
  TokenReader &in_;
  const Symbols &symbols_;
  const std::string &header_;
  Description &out_;
  std::set<std::string> declared_;
  bool saw_name_ = false;
};

void ExpectEnd(TokenReader &in, const char *after) {
  if (!in.AtEnd()) in.Fail(in.Peek(), std::string("unexpected ") + Describe(in.Peek()) + " after " + after);
}

// The tokens of a file that starts with keyword, read past it.
TokenReader ReaderAfter(const std::string &file, const std::string &text, const char *keyword) {
  TokenReader in(file, Tokenize(file, text));
  in.ExpectWord(keyword);
  return in;
}

// The '}' that closes what, and nothing after it.
void ExpectClosed(TokenReader &in, const std::string &what) {
  in.ExpectPunct('}', ("to close " + what).c_str());
  ExpectEnd(in, what.c_str());
}

// The name that follows a keyword, which must be expected: "WHAT is named X,
// not EXPECTED" where it is another.
std::string ExpectName(TokenReader &in, const char *what, const std::string &expected) {
  const Token &at = in.Peek();
  const std::string name = in.ExpectIdentifier(("the name " + expected).c_str());
  if (name != expected) in.Fail(at, std::string(what) + " is named " + name + ", not " + expected);
  return name;
}

// Tests by opening the file, so one that is there but cannot be opened counts as absent.
bool FileExists(const std::string &path) {
  std::ifstream file(FilePath(path), std::ios::binary);
  return file.good();
}

} // namespace

const char *ParameterTypeName(ParameterType type) {
  switch (type) {
  case ParameterType::Real: return "REAL";
  case ParameterType::Bool: return "BOOL";
  case ParameterType::Long: return "LONG";
  }
  // Reached only by a value that none of the cases names.
  return "?";
}

// Accepts one unnamed enum, either bare or inside a complete guard: #ifndef NAME, #define NAME,
// the enum, #endif. The guard's name and three flags record how far the file has got, and each
// token is checked against them, so a step that is missing, repeated or out of order fails.
Symbols ParseSymbolHeader(const std::string &file, const std::string &text) {
  TokenReader in(file, Tokenize(file, text));
  Symbols symbols;
  std::string guard;
  bool saw_enum = false, saw_define = false, saw_endif = false;
  while (!in.AtEnd()) {
    // Taken by copy, because it is still used for errors and line checks after the reader has
    // moved on.
    const Token directive = in.Peek();
    if (directive.kind != Token::Kind::Directive) {
      if (saw_enum || saw_endif) in.Fail(directive, "unexpected " + Describe(directive) + " after the enum");
      if (!guard.empty() && !saw_define) in.Fail(directive, "expected '#define " + guard + "'");
      ParseEnum(in, symbols);
      saw_enum = true;
      continue;
    }
    in.Next();
    if (directive.text == "ifndef") {
      if (!guard.empty() || saw_enum) in.Fail(directive, "'#ifndef' must come first, and once");
      // Line ends are checked by hand here: without this, a name on the following line would be
      // taken as the guard.
      if (!OnLineOf(in.Peek(), directive)) in.Fail(directive, "expected a name after '#ifndef'");
      guard = in.ExpectIdentifier("a name after '#ifndef'");
    } else if (directive.text == "define") {
      if (guard.empty() || saw_define || saw_enum)
        in.Fail(directive, "'#define' belongs right after '#ifndef'");
      const Token &name = in.Peek();
      if (!OnLineOf(name, directive) || name.kind != Token::Kind::Identifier || name.text != guard)
        in.Fail(directive, "expected '#define " + guard + "'");
      in.Next();
      saw_define = true;
    } else if (directive.text == "endif") {
      if (guard.empty() || saw_endif || !saw_enum)
        in.Fail(directive, "'#endif' without its '#ifndef' and enum");
      saw_endif = true;
    } else {
      in.Fail(directive, "'#" + directive.text + "' is not allowed in a symbol header");
    }
    ExpectLineEnd(in, directive);
  }
  // The loop ends quietly at the end of the file, so a missing enum or an unclosed guard shows
  // only now.
  if (!saw_enum) in.Fail(in.Peek(), "expected an enum, found end of file");
  if (!guard.empty() && !saw_endif) in.Fail(in.Peek(), "'#ifndef " + guard + "' has no '#endif'");
  return symbols;
}

// An empty expected_name selects the plug-in's own table, which must be unnamed. Otherwise the
// table must carry that name, and the entry with the same name becomes the label of the whole
// description.
StringTable ParseStringTable(const std::string &file, const std::string &text, const Symbols &symbols,
                             const std::string &header, const std::string &expected_name) {
  TokenReader in = ReaderAfter(file, text, "STRINGTABLE");
  StringTable table;
  if (!expected_name.empty()) {
    table.name = ExpectName(in, "the table", expected_name);
  } else if (in.Peek().kind == Token::Kind::Identifier) {
    in.Fail(in.Peek(), "the plug-in's string table takes no name, found " + Describe(in.Peek()));
  }
  in.ExpectPunct('{', "after STRINGTABLE");
  std::set<std::string> seen;
  while (!in.PeekPunct('}')) {
    const Token &at = in.Peek();
    const std::string symbol = in.ExpectIdentifier("a symbol or '}'");
    if (!seen.insert(symbol).second) in.Fail(at, symbol + " has a second entry");
    int32_t id = 0;
    // The description's own name is not looked up in the symbols, so the header need not define
    // it.
    const bool names_table = !expected_name.empty() && symbol == expected_name;
    if (!names_table) {
      const auto found = symbols.find(symbol);
      if (found == symbols.end()) in.Fail(at, symbol + " is not defined in " + header);
      id = found->second;
      // Two symbols may share a number in the header, and strings are kept by number. If A and B
      // are both 1000, a text for each would overwrite the first, so the second is refused.
      if (table.strings.count(id))
        in.Fail(at, symbol + " is string " + std::to_string(id) + ", which has an entry already");
    }
    const std::string value = in.ExpectString(("the text of " + symbol).c_str());
    in.ExpectPunct(';', ("after the text of " + symbol).c_str());
    if (names_table)
      table.name_label = value;
    else
      table.strings[id] = value;
  }
  ExpectClosed(in, "STRINGTABLE");
  return table;
}

Description ParseDescription(const std::string &file, const std::string &text, const Symbols &symbols,
                             const std::string &header, const std::string &expected_name) {
  TokenReader in = ReaderAfter(file, text, "CONTAINER");
  Description description;
  description.name = ExpectName(in, "the CONTAINER", expected_name);
  in.ExpectPunct('{', ("after CONTAINER " + description.name).c_str());
  DescriptionParser parser(in, symbols, header, description);
  parser.ParseBlock(0);
  // NAME may stand anywhere in the CONTAINER's own block, so its absence is known only after the
  // whole block is read.
  if (!parser.saw_name()) in.Fail(in.Peek(), "CONTAINER " + description.name + " has no NAME entry");
  ExpectClosed(in, "the CONTAINER");
  return description;
}

// Letters are compared by ASCII range, not by the locale. With no dots or separators let through,
// a name used in a path cannot lead to another folder: Noise2 passes, 2Noise and ../x do not.
bool IsResourceName(const std::string &name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

std::string ReadResourceFile(const std::string &path) {
  // Only a regular file (or a link to one) is read: a FIFO or a device would
  // block the reader or never end.
  std::error_code error;
  // A missing file passes this test and fails at the open below, which has its own message.
  const std::filesystem::file_status status = std::filesystem::status(FilePath(path), error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw ResourceError(path, 0, "is not a regular file");
  std::ifstream file(FilePath(path), std::ios::binary);
  if (!file) throw ResourceError(path, 0, "cannot be read (missing or not a file)");
  std::string text;
  char buffer[65536];
  // The last, partial read sets the stream's fail state but still delivers bytes, hence the test
  // of gcount; the read after it delivers none and ends the loop.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(file.gcount()));
    // Tested after each chunk, so an oversized file is dropped at most one buffer past the limit.
    // Exactly 1048576 bytes still pass.
    if (text.size() > kMaxResourceFileBytes)
      throw ResourceError(path, 0,
                          "is larger than a resource file may be (" +
                              std::to_string(kMaxResourceFileBytes >> 20) + " MiB)");
  }
  if (file.bad()) throw ResourceError(path, 0, "cannot be read");
  return text;
}

// The language becomes part of a folder name, so one that is not a plain identifier, the empty one
// included, is replaced by us.
ResourceFolder::ResourceFolder(std::string folder, std::string language)
    : folder_(std::move(folder)), language_(IsResourceName(language) ? language : "us") {}

std::string ResourceFolder::ResPath(const std::string &relative) const {
  return JoinedPath(folder_, "res/" + relative);
}

// The fallback is decided file by file: a language may supply some tables and take the rest from
// strings_us. The strings_us path is returned without a check, so its absence surfaces when it is
// read.
std::string ResourceFolder::StringsPath(const std::string &relative) const {
  const std::string own = ResPath("strings_" + language_ + "/" + relative);
  if (language_ != "us" && FileExists(own)) return own;
  return ResPath("strings_us/" + relative);
}

StringTableFiles ResourceFolder::StringFiles() const {
  return StringTableFiles{ResPath(kPluginSymbolHeader), StringsPath("c4d_strings.str")};
}

std::map<int32_t, std::string> ReadPluginStrings(const StringTableFiles &files) {
  const Symbols symbols = ParseSymbolHeader(files.header, ReadResourceFile(files.header));
  return ParseStringTable(files.table, ReadResourceFile(files.table), symbols, kPluginSymbolHeader, "")
      .strings;
}

// The short header name is what errors about undefined symbols show; the full path is what gets
// opened.
DescriptionFiles ResourceFolder::FilesOfDescription(const std::string &name) const {
  const std::string header_name = "description/" + name + ".h";
  return DescriptionFiles{header_name, ResPath(header_name), ResPath("description/" + name + ".res"),
                          StringsPath("description/" + name + ".str")};
}

namespace {

// The header comes first because both other files resolve their symbols through it. Labels are
// matched by number, not by name. A parameter without an entry keeps its label unset, and an entry
// that no parameter uses is ignored.
Description ReadDescription(const std::string &name, const DescriptionFiles &files) {
  const Symbols symbols = ParseSymbolHeader(files.header, ReadResourceFile(files.header));
  Description description = ParseDescription(files.description, ReadResourceFile(files.description), symbols,
                                             files.header_name, name);
  const StringTable labels =
      ParseStringTable(files.labels, ReadResourceFile(files.labels), symbols, files.header_name, name);
  description.label = labels.name_label;
  for (Parameter &parameter : description.parameters) {
    const auto label = labels.strings.find(parameter.id);
    if (label != labels.strings.end()) parameter.label = label->second;
  }
  return description;
}

// Kept by the three paths, so folders and languages whose files differ get separate entries.
ParsedFiles<Description> parsed_descriptions;

} // namespace

// Both checks on the name come before a path is built from it. The paths are worked out on each
// call, so a language's own string table that appears later is picked up under a new key. The
// caller gets a copy of the kept description.
Description ResourceFolder::LoadDescription(const std::string &name) const {
  if (!IsResourceName(name))
    throw ResourceError(folder_, 0, "description name " + Quote(name) + " is not a plain identifier");
  if (name.size() > kMaxResourceNameBytes)
    throw ResourceError(folder_, 0, "description name " + Quote(name) + " is longer than a file name may be");
  const DescriptionFiles files = FilesOfDescription(name);
  return *parsed_descriptions.Get({files.header, files.description, files.labels},
                                  [&] { return ReadDescription(name, files); });
}

} // namespace orvane
