// The host's reader of resource files: what it takes, and the file, line and
// fault it names for what it does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "resources/parsed_files.h"
#include "resources/resource_files.h"
#include "support/bits.h"
#include "test_support.h"

namespace orvane::test {
namespace {

// Shared by the label table, description and number tests below. The StringTable test looks up the
// label of FRESNEL_IOR under 1000, so kIorId has to be 1000 for it to pass.
const Symbols kDescriptionSymbols = {{"FRESNEL_IOR", kIorId}, {"FRESNEL_INVERT", kInvertId}};

// One header carries a UTF-8 byte order mark, CRLF and LF line ends, an include guard, both
// comment styles, and values given and left out.
TEST(SymbolHeader, ReadsTheEnumWithItsGuard) {
  const Symbols symbols = ParseSymbolHeader("a.h", "\xEF\xBB\xBF#ifndef A_H\r\n#define A_H\r\n"
                                                   "enum {\n  X = 1000, // one\n  Y, /* two */\n"
                                                   "  Z = -0x10,\n  W\n};\n#endif // A_H\n");
  // A name without a value is one more than the name before it, below zero too: Y is 1000 + 1, and
  // W is -16 + 1 = -15.
  const Symbols expected = {{"X", 1000}, {"Y", 1001}, {"Z", -16}, {"W", -15}};
  EXPECT_EQ(expected, symbols);
  // With no value on the first name, counting starts at 0. The guard is optional, and so is the
  // comma after the last name.
  EXPECT_EQ((Symbols{{"A", 0}, {"B", 1}}), ParseSymbolHeader("b.h", "enum { A, B, };"));
  EXPECT_EQ((Symbols{{"A", 0}}), ParseSymbolHeader("c.h", "enum { A = 0 };"));
}

TEST(StringTable, MapsSymbolsToTheirNumbers) {
  const StringTable table =
      ParseStringTable("t.str", "STRINGTABLE\n{\n  IDS_A \"Caf\\u00e9 \\\"A\\\"\";\n  IDS_B \"\\\\n\";\n}\n",
                       Symbols{{"IDS_A", 10000}, {"IDS_B", 7}}, "c4d_symbols.h", "");
  EXPECT_EQ("Caf\xC3\xA9 \"A\"", table.strings.at(10000));
  EXPECT_EQ("\\n", table.strings.at(7));
  // A description's table carries the description's name, here Xfresnel. The entry of that same
  // name needs no symbol: it goes to name_label, while the other entries go to strings under their
  // symbol's number.
  const StringTable labels =
      ParseStringTable("x.str", "STRINGTABLE Xfresnel { Xfresnel \"Fresnel\"; FRESNEL_IOR \"Index\"; }",
                       kDescriptionSymbols, "Xfresnel.h", "Xfresnel");
  EXPECT_EQ("Fresnel", labels.name_label);
  EXPECT_EQ("Index", labels.strings.at(1000));
}

// Parameters inside nested groups end up in one flat list in file order, so the REAL two groups
// down comes first and the BOOL outside them second. ID_SHADERPROPERTIES is accepted although the
// symbols passed here lack it, while ID_SHADERPROPERTIES_INNER is supplied; a group in neither
// position is refused, as the "undefined group" case further down shows.
TEST(Description, ReadsParametersTypesAndLimits) {
  const Description description = ParseDescription(
      "x.res",
      "CONTAINER Xfresnel { NAME Xfresnel; INCLUDE Mpreview; INCLUDE Xbase;\n"
      "  GROUP ID_SHADERPROPERTIES { GROUP ID_SHADERPROPERTIES_INNER {\n"
      "    REAL FRESNEL_IOR { MIN -1; MAX 1e1; STEP .5; } } BOOL FRESNEL_INVERT { } } }",
      Symbols{{"FRESNEL_IOR", 1000}, {"FRESNEL_INVERT", 1001}, {"ID_SHADERPROPERTIES_INNER", 5}},
      "Xfresnel.h", "Xfresnel");
  // ASSERT rather than EXPECT: the lines below index the vector and would read past its end if a
  // parameter were missing.
  ASSERT_EQ(2u, description.parameters.size());
  const Parameter &ior = description.parameters[0];
  EXPECT_EQ("FRESNEL_IOR", ior.symbol);
  EXPECT_EQ(ParameterType::Real, ior.type);
  // Limits are read as reals whichever way they are written: -1 gives -1.0, 1e1 gives 10.0 and .5
  // gives 0.5.
  EXPECT_EQ(-1.0, ior.min.value());
  EXPECT_EQ(10.0, ior.max.value());
  EXPECT_EQ(0.5, ior.step.value());
  EXPECT_EQ(ParameterType::Bool, description.parameters[1].type);
  // A limit the file does not give stays unset instead of defaulting to a number, so callers must
  // check before they use it.
  EXPECT_FALSE(description.parameters[1].min.has_value());
}

TEST(ResourceFolder, ReadsTheBuiltPlugin) {
  const ResourceFolder folder(BuiltPluginFolder(), "de"); // no German: English instead
  EXPECT_EQ("Orvane Fresnel", ReadPluginStrings(folder.StringFiles()).at(10000));
  // Unlike ParseDescription, LoadDescription also brings in the labels from the description's
  // string table, so this covers the .res file, the symbol header and the .str file working
  // together.
  const Description description = folder.LoadDescription("Xfresnel");
  EXPECT_EQ("Fresnel", description.label);
  ASSERT_EQ(2u, description.parameters.size());
  EXPECT_EQ("Index of Refraction", description.parameters[0].label);
  EXPECT_EQ(0.0, description.parameters[0].min.value());
  EXPECT_EQ("Invert", description.parameters[1].label);
}

// The name passed to LoadDescription selects files in the plug-in's folder, so only an identifier
// is accepted: path separators, dots, a leading digit and an empty name all give a ResourceError.
TEST(ResourceFolder, RefusesNamesThatAreNotIdentifiers) {
  const ResourceFolder folder(BuiltPluginFolder(), "us");
  for (const char *name : {"../Xfresnel", "Xfresnel/../Xfresnel", "", "/etc/passwd", "9x", "a.b"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(folder.LoadDescription(name), ResourceError);
  }
}

// Selects the parser that Parse runs. Table and Labels both go to ParseStringTable, the first as
// the plug-in's unnamed table, the second as the table of the description Xfresnel.
enum class Kind { Header, Table, Labels, Description };

struct Malformed {
  const char *what;
  Kind kind;
  // A std::string so that a text can hold a NUL: the "a NUL byte" case passes the length 12, which
  // is the 11 characters of the enum and the NUL after them. A plain C string would end before it.
  std::string text;
  const char *error; // what() in full
};

// The file names f, s.h and x.h are fixed here because the expected errors quote them. A change to
// one has to be repeated in the cases.
void Parse(Kind kind, const std::string &text) {
  switch (kind) {
  case Kind::Header: ParseSymbolHeader("f", text); break;
  // Both symbols have the number 1 on purpose. That lets a table repeat a number under two names,
  // which is reported differently from the same name entered twice.
  case Kind::Table: ParseStringTable("f", text, Symbols{{"IDS_A", 1}, {"IDS_B", 1}}, "s.h", ""); break;
  case Kind::Labels: ParseStringTable("f", text, kDescriptionSymbols, "x.h", "Xfresnel"); break;
  case Kind::Description: ParseDescription("f", text, kDescriptionSymbols, "x.h", "Xfresnel"); break;
  }
}

TEST(MalformedResources, NameTheFileLineAndFault) {
  const Malformed cases[] = {
      {"empty header", Kind::Header, "", "f:1: expected an enum, found end of file"},
      {"other directive", Kind::Header, "#include \"x.h\"\nenum { A };",
       "f:1: '#include' is not allowed in a symbol header"},
      {"guard without endif", Kind::Header, "#ifndef G\n#define G\nenum { A };\n",
       "f:4: '#ifndef G' has no '#endif'"},
      {"define of another name", Kind::Header, "#ifndef G\n#define H\nenum { A };\n#endif",
       "f:2: expected '#define G'"},
      {"directive mid-line", Kind::Header, "enum { A # };", "f:1: '#' must start a line"},
      {"defined twice", Kind::Header, "enum {\n A,\n A\n};", "f:3: A is defined twice"},
      {"octal-looking value", Kind::Header, "enum { A = -010 };",
       "f:1: the value of A, -010, has a leading zero, which C reads as octal; write it without the zero"},
      {"value too large", Kind::Header, "enum { A = 2147483648 };",
       "f:1: 2147483648 does not fit in 32 bits"},
      {"successor too large", Kind::Header, "enum { A = 2147483647, B };",
       "f:1: B would be 2147483648, which does not fit in 32 bits"},
      {"named enum", Kind::Header, "enum E { A };", "f:1: the enum must be unnamed, found 'E'"},
      {"two enums", Kind::Header, "enum { A };\nenum { B };", "f:2: unexpected 'enum' after the enum"},
      {"missing semicolon", Kind::Header, "enum { A }",
       "f:1: expected ';' after the enum, found end of file"},
      {"unterminated comment", Kind::Header, "/* x\n\nenum { A };", "f:1: unterminated comment"},
      {"invalid UTF-8", Kind::Header, "// \xC3\x28\nenum { A };", "f:1: invalid UTF-8"},
      {"a NUL byte", Kind::Header, std::string("enum { A };\0", 12), "f:1: unexpected byte 0x00"},
      {"stray byte", Kind::Header, "enum { A };\n\x01", "f:2: unexpected byte 0x01"},
      {"undefined symbol", Kind::Table, "STRINGTABLE {\n IDS_C \"c\";\n}",
       "f:2: IDS_C is not defined in s.h"},
      {"same id twice", Kind::Table, "STRINGTABLE { IDS_A \"a\"; IDS_B \"b\"; }",
       "f:1: IDS_B is string 1, which has an entry already"},
      {"entry twice", Kind::Table, "STRINGTABLE { IDS_A \"a\"; IDS_A \"b\"; }",
       "f:1: IDS_A has a second entry"},
      {"unterminated string", Kind::Table, "STRINGTABLE { IDS_A \"a; }", "f:1: unterminated string"},
      {"bad escape", Kind::Table, "STRINGTABLE { IDS_A \"\\q\"; }", "f:1: unknown escape '\\q' in a string"},
      {"short \\u", Kind::Table, "STRINGTABLE { IDS_A \"\\u00g\"; }",
       "f:1: expected four hexadecimal digits after \\u"},
      {"text missing", Kind::Table, "STRINGTABLE { IDS_A; }",
       "f:1: expected the text of IDS_A in double quotes, found ';'"},
      {"named plug-in table", Kind::Table, "STRINGTABLE X { }",
       "f:1: the plug-in's string table takes no name, found 'X'"},
      {"trailing tokens", Kind::Table, "STRINGTABLE { }\n}", "f:2: unexpected '}' after STRINGTABLE"},
      {"labels of another description", Kind::Labels, "STRINGTABLE Xother { }",
       "f:1: the table is named Xother, not Xfresnel"},
      {"labels without name", Kind::Labels, "STRINGTABLE { }", "f:1: expected the name Xfresnel, found '{'"},
      {"wrong container", Kind::Description, "CONTAINER Xother { NAME Xother; }",
       "f:1: the CONTAINER is named Xother, not Xfresnel"},
      {"no NAME", Kind::Description, "CONTAINER Xfresnel {\n}", "f:2: CONTAINER Xfresnel has no NAME entry"},
      {"NAME differs", Kind::Description, "CONTAINER Xfresnel { NAME Xf; }",
       "f:1: NAME Xf does not repeat Xfresnel"},
      {"unknown include", Kind::Description, "CONTAINER Xfresnel { NAME Xfresnel; INCLUDE Tbase; }",
       "f:1: unknown description Tbase in INCLUDE"},
      {"unknown type", Kind::Description, "CONTAINER Xfresnel { NAME Xfresnel;\n VECTOR FRESNEL_IOR { } }",
       "f:2: unknown entry VECTOR"},
      {"declared twice", Kind::Description,
       "CONTAINER Xfresnel { NAME Xfresnel; BOOL FRESNEL_INVERT { }\n BOOL FRESNEL_INVERT { } }",
       "f:2: FRESNEL_INVERT is declared twice"},
      {"MIN above MAX", Kind::Description,
       "CONTAINER Xfresnel { NAME Xfresnel; REAL FRESNEL_IOR { MIN 2; MAX 1; } }",
       "f:1: MIN of FRESNEL_IOR is above its MAX"},
      {"BOOL with a property", Kind::Description,
       "CONTAINER Xfresnel { NAME Xfresnel; BOOL FRESNEL_INVERT { MIN 0; } }",
       "f:1: BOOL FRESNEL_INVERT takes no properties, found MIN"},
      {"LONG with a real", Kind::Description,
       "CONTAINER Xfresnel { NAME Xfresnel; LONG FRESNEL_INVERT { MAX 1.5; } }",
       "f:1: expected the value of MAX (an integer), found '1.5'"},
      {"unknown property", Kind::Description,
       "CONTAINER Xfresnel { NAME Xfresnel; REAL FRESNEL_IOR { SCALE 2; } }",
       "f:1: unknown property SCALE of FRESNEL_IOR"},
      {"property twice", Kind::Description,
       "CONTAINER Xfresnel { NAME Xfresnel; REAL FRESNEL_IOR { MIN 0; MIN 1; } }",
       "f:1: MIN of FRESNEL_IOR is given twice"},
      {"undefined group", Kind::Description, "CONTAINER Xfresnel { NAME Xfresnel; GROUP ID_OTHER { } }",
       "f:1: ID_OTHER is not defined in x.h"},
      {"NAME in a group", Kind::Description,
       "CONTAINER Xfresnel { GROUP ID_SHADERPROPERTIES { NAME Xfresnel; } }",
       "f:1: NAME belongs to the CONTAINER, not a GROUP"},
      {"number run into a name", Kind::Description,
       "CONTAINER Xfresnel { NAME Xfresnel; REAL FRESNEL_IOR { MIN 1x; } }",
       "f:1: unexpected 'x' after a number"},
      {"truncated", Kind::Description, "CONTAINER Xfresnel { NAME Xfresnel; REAL FRESNEL_IOR { MIN",
       "f:1: expected the value of MIN, found end of file"},
  };
  for (const Malformed &c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share this one assertion, so the trace above is what tells which of them failed.
    EXPECT_EQ(c.error, ErrorOf<ResourceError>([&] { Parse(c.kind, c.text); }));
  }
}

TEST(MalformedResources, NoPrefixOfAValidFileCrashesTheReader) {
  // Every truncation of the real files either parses or gives a ResourceError.
  const struct {
    const char *file; // in the built plug-in's res/
    Kind kind;
  } files[] = {{"description/Xfresnel.res", Kind::Description},
               {"strings_us/description/Xfresnel.str", Kind::Labels},
               {"description/Xfresnel.h", Kind::Header}};
  // Parse checks against the name Xfresnel and kDescriptionSymbols, so a file added to the list
  // must belong to that description, or its prefixes would stop at the first mismatch and test
  // little.
  for (const auto &f : files) {
    SCOPED_TRACE(f.file);
    const std::string text = ReadResourceFile(BuiltPluginFolder() + "/res/" + f.file);
    // Prefixes run from the empty text to all but the last byte. Each is parsed from its start, so
    // the work grows with the square of the file's size.
    for (size_t n = 0; n < text.size(); ++n) {
      // Success and ResourceError are both fine here. Another exception type is not caught and so
      // fails the test.
      try {
        Parse(f.kind, text.substr(0, n));
      } catch (const ResourceError &) {}
    }
  }
}

TEST(MalformedResources, AMissingOrHugeFileIsNamed) {
  ScratchPlugin plugin;
  // 2 << 20 is 2,097,152 bytes, twice the limit of 1 MiB. The content is only spaces, so the size
  // alone has to cause the error.
  plugin.Write("c4d_symbols.h", std::string(2 << 20, ' '));
  EXPECT_EQ(plugin.folder() + "/res/c4d_symbols.h: is larger than a resource file may be (1 MiB)",
            ErrorOf<ResourceError>(
                [&] { ReadPluginStrings(ResourceFolder(plugin.folder(), "us").StringFiles()); }));
  plugin.Remove("strings_us/c4d_strings.str");
  // The header has to be valid again before the second check, or its size would still be an error
  // and could hide the missing table.
  plugin.Write("c4d_symbols.h", "enum { IDS_FRESNEL = 10000 };");
  EXPECT_EQ(plugin.folder() + "/res/strings_us/c4d_strings.str: cannot be read (missing or not a file)",
            ErrorOf<ResourceError>(
                [&] { ReadPluginStrings(ResourceFolder(plugin.folder(), "us").StringFiles()); }));
}

// Get returns a shared pointer to the kept parse and calls the given function only when it has
// none that still matches the files. The parses counter makes those calls visible.
TEST(ParsedFiles, KeepsAParseWhileItsFilesStayTheSame) {
  ScratchPlugin plugin;
  plugin.Write("a.txt", "one");
  plugin.Write("b.txt", "two");
  const std::string a = plugin.folder() + "/res/a.txt", b = plugin.folder() + "/res/b.txt";
  ParsedFiles<std::string> parsed;
  int parses = 0;
  const auto read_both = [&] {
    // Counted before the reads, so an attempt that throws counts as well.
    ++parses;
    return ReadResourceFile(a) + ReadResourceFile(b);
  };
  const std::shared_ptr<const std::string> first = parsed.Get({a, b}, read_both);
  // Compares pointers, not texts: the second call must hand out the very object that was kept,
  // which an equal but fresh parse would not satisfy.
  EXPECT_EQ(first, parsed.Get({a, b}, read_both));
  EXPECT_EQ(1, parses);
  // Another set of files is another parse, and a change to either file of a
  // set parses it anew.
  EXPECT_EQ("one", *parsed.Get({a}, [] { return std::string("one"); }));
  // The new text also differs in length, 5 bytes against 3, so the change can be seen even if both
  // writes fall on the same timestamp.
  plugin.Write("b.txt", "three");
  EXPECT_EQ("onethree", *parsed.Get({a, b}, read_both));
  // The call for {a} alone ran its own function and is not counted: one parse at first, one after
  // the change.
  EXPECT_EQ(2, parses);
  // A failure is not kept: each call tries again, until the file is back.
  plugin.Remove("a.txt");
  EXPECT_THROW(parsed.Get({a, b}, read_both), ResourceError);
  EXPECT_THROW(parsed.Get({a, b}, read_both), ResourceError);
  // The two failed calls each ran the function, which takes the count from 2 to 4.
  EXPECT_EQ(4, parses);
  plugin.Write("a.txt", "four");
  EXPECT_EQ("fourthree", *parsed.Get({a, b}, read_both));
  // A file put in another's place with the other's size and modification
  // time, as cp -p, tar or rsync -t leave it, is another version of it.
  plugin.Write("b.new", "seven");
  // "seven" and "three" are both 5 bytes long, and the next line copies the modification time, so
  // size and time together cannot tell the files apart. The time is copied before the rename
  // because the rename replaces b, the file it is taken from.
  const std::string replacement = plugin.folder() + "/res/b.new";
  std::filesystem::last_write_time(replacement, std::filesystem::last_write_time(b));
  std::filesystem::rename(replacement, b);
  EXPECT_EQ("fourseven", *parsed.Get({a, b}, read_both));
}

// Every start uses the same folder, so nothing kept from an earlier start may outlive a change to
// the files.
TEST(ResourceFolder, ChangedFilesAreReadAnew) {
  ScratchPlugin plugin;
  EXPECT_EQ("Orvane Fresnel", StartedModule(plugin.folder())->FirstShader().name);
  plugin.Write("strings_us/c4d_strings.str", "STRINGTABLE { IDS_FRESNEL \"Renamed Fresnel\"; }\n");
  EXPECT_EQ("Renamed Fresnel", StartedModule(plugin.folder())->FirstShader().name);
  // A language's table that appears is read in place of the English one.
  HostOptions german;
  german.language = "de";
  // With no German table yet, this start falls back to the English one. The choice must be made
  // again on the next start, when strings_de exists.
  EXPECT_EQ("Renamed Fresnel", StartedModule(plugin.folder(), german)->FirstShader().name);
  plugin.Write("strings_de/c4d_strings.str", "STRINGTABLE { IDS_FRESNEL \"Fresnel-Shader\"; }\n");
  EXPECT_EQ("Fresnel-Shader", StartedModule(plugin.folder(), german)->FirstShader().name);

  // One ResourceFolder object serves both loads, so it must not hold on to the labels it read
  // first.
  const ResourceFolder folder(plugin.folder(), "us");
  EXPECT_EQ("Index of Refraction", folder.LoadDescription("Xfresnel").parameters.at(0).label);
  plugin.Write("strings_us/description/Xfresnel.str",
               "STRINGTABLE Xfresnel { Xfresnel \"Fresnel\"; FRESNEL_IOR \"Index\"; }\n");
  const Description changed = folder.LoadDescription("Xfresnel");
  EXPECT_EQ("Index", changed.parameters.at(0).label);
  // The new table has no entry for FRESNEL_INVERT. The description still loads, and the "Invert"
  // of the replaced table must not linger.
  EXPECT_EQ("", changed.parameters.at(1).label);
}

// Joined with line breaks, the first two lists both read a, b, c on three lines. A key built that
// way would answer the second call with "first", so the boundaries between names have to be part
// of the key.
TEST(ParsedFiles, ListsOfFilesAreToldApartWhateverTheirNamesHold) {
  ParsedFiles<std::string> parsed;
  const auto parse_as = [](const char *what) { return [what] { return std::string(what); }; };
  EXPECT_EQ("first", *parsed.Get({"a\nb", "c"}, parse_as("first")));
  EXPECT_EQ("second", *parsed.Get({"a", "b\nc"}, parse_as("second")));
  EXPECT_EQ("third", *parsed.Get({"a\nb\nc", ""}, parse_as("third")));
  // The first list again, after two others were added: its parse must still be there, and the
  // function passed now must not run.
  EXPECT_EQ("first", *parsed.Get({"a\nb", "c"}, parse_as("not kept")));
}

// The numbers of a description and a symbol header, read in every form the
// files allow: reals with or without digits on either side of the point,
// integers in decimal or hexadecimal with a sign, the ends of 32 bits, and
// reals past the range of a double (refused above it, zero below it).
TEST(ResourceNumbers, ReadInEveryFormTheFilesAllow) {
  // Sends a number through a whole description as the MIN of a REAL and returns what was stored.
  // Errors from it therefore name x.res, those from value_of below x.h.
  const auto limit = [](const std::string &value) {
    const Description description = ParseDescription(
        "x.res", "CONTAINER Xfresnel { NAME Xfresnel; REAL FRESNEL_IOR { MIN " + value + "; } }",
        kDescriptionSymbols, "x.h", "Xfresnel");
    return description.parameters.at(0).min.value();
  };
  // Reals are not held to 32 bits, as 4294967296 (2^32) shows. 18446744073709551617 is 2^64 + 1,
  // which a double cannot hold, so it rounds to 2^64. 4e-320 lies below the smallest normal double
  // but is still representable and must not become zero, unlike 1e-400. The last entry is the
  // largest finite double.
  const struct {
    const char *text;
    double value;
  } reals[] = {{"1.", 1.0},
               {".5", 0.5},
               {"-.5", -0.5},
               {"+.5e1", 5.0},
               {"1.6", 1.6},
               {"1E-3", 1e-3},
               {"0x10", 16.0},
               {"-0x10", -16.0},
               {"1e-400", 0.0},
               {"-1e-400", -0.0},
               {"4e-320", 4e-320},
               {"2147483647", 2147483647.0},
               {"4294967296", 4294967296.0},
               {"-0x100000000", -4294967296.0},
               {"18446744073709551617", 18446744073709551616.0},
               {"1.7976931348623157e308", 1.7976931348623157e308}};
  for (const auto &real : reals) {
    SCOPED_TRACE(real.text);
    // Comparing bits demands the exact double and also tells -0.0 from 0.0, which == treats as
    // equal: -1e-400 has to keep its sign when it drops to zero.
    EXPECT_EQ(Bits(real.value), Bits(limit(real.text)));
  }
  const auto value_of = [](const std::string &value) {
    return ParseSymbolHeader("x.h", "enum { A = " + value + " };").at("A");
  };
  // The negative side reaches one further than the positive, so the magnitude 0x80000000 is valid
  // only with a minus; the refused list has it without one. A lone zero, as in -0, does not count
  // as a leading zero.
  const struct {
    const char *text;
    int32_t value;
  } integers[] = {{"0x7FFFFFFF", INT32_MAX},
                  {"-0x80000000", INT32_MIN},
                  {"-2147483648", INT32_MIN},
                  {"+0Xff", 255},
                  {"-0", 0}};
  for (const auto &integer : integers) {
    SCOPED_TRACE(integer.text);
    EXPECT_EQ(integer.value, value_of(integer.text));
  }
  // The largest double is about 1.798e308, so -1.8e308 is just outside. A 1 with 309 zeros is
  // 1e309, and its error quotes the first 60 characters, the 1 and 59 zeros, before the dots.
  // 0x10000000000000000 is 2^64, which would wrap to 0 in 64-bit arithmetic, so the overflow must
  // be noticed while the digits are read. In place of a number, nan is refused like any other
  // word.
  const struct {
    std::function<void()> parse;
    std::string error;
  } refused[] = {
      {[&] { limit("1e400"); }, "x.res:1: 1e400 is out of range"},
      {[&] { limit("-1.8e308"); }, "x.res:1: -1.8e308 is out of range"},
      {[&] { limit("1" + std::string(309, '0')); },
       "x.res:1: 1" + std::string(59, '0') + "... is out of range"},
      {[&] { limit("nan"); }, "x.res:1: expected the value of MIN, found 'nan'"},
      {[&] { value_of("0x80000000"); }, "x.h:1: 0x80000000 does not fit in 32 bits"},
      {[&] { value_of("-0x80000001"); }, "x.h:1: -0x80000001 does not fit in 32 bits"},
      {[&] { value_of("0x10000000000000000"); }, "x.h:1: 0x10000000000000000 does not fit in 32 bits"},
      {[&] { value_of("0x"); }, "x.h:1: expected hexadecimal digits after '0x'"},
      {[&] { value_of("1.5"); }, "x.h:1: expected the value of A (an integer), found '1.5'"},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(c.error, ErrorOf<ResourceError>(c.parse));
  }
}

} // namespace
} // namespace orvane::test
