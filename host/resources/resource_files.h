// The host's resource files, read as the host application's resource format
// has them: symbol headers, string tables and descriptions, and a plug-in
// folder's files found by name.
#ifndef ORVANE_HOST_RESOURCES_RESOURCE_FILES_H
#define ORVANE_HOST_RESOURCES_RESOURCE_FILES_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "resources/resource_lexer.h"

namespace orvane {

// Names and values of a symbol header's enum.
using Symbols = std::map<std::string, int32_t>;

// A string table: text by id, and the name it says it belongs to ("" for the
// plug-in's own table).
struct StringTable {
  std::string name;
  std::string name_label; // a description's table: the text under its own name
  std::map<int32_t, std::string> strings;
};

enum class ParameterType { Real, Bool, Long };
const char *ParameterTypeName(ParameterType type);

struct Parameter {
  std::string symbol;
  int32_t id = 0;
  ParameterType type = ParameterType::Real;
  std::optional<double> min, max, step;
  std::string label; // from the description's string table; may be empty
};

struct Description {
  std::string name;
  std::string label; // the description's own label
  std::vector<Parameter> parameters;
};

// Each parser reads text that came from the file named `file` and throws
// ResourceError naming that file and the line at fault.
Symbols ParseSymbolHeader(const std::string &file, const std::string &text);
// symbols come from header (named in errors); expected_name is the name the
// table must carry after STRINGTABLE, "" for none.
StringTable ParseStringTable(const std::string &file, const std::string &text, const Symbols &symbols,
                             const std::string &header, const std::string &expected_name);
Description ParseDescription(const std::string &file, const std::string &text, const Symbols &symbols,
                             const std::string &header, const std::string &expected_name);

// A resource name: letters, digits and underscores, starting with a letter or
// underscore. Anything else is refused, never made into a path.
bool IsResourceName(const std::string &name);

// The files a plug-in's string table is read from: the symbol header that
// names its ids, and the table.
struct StringTableFiles {
  std::string header;
  std::string table;
};

// The plug-in's string table in files, by id; ResourceError naming the file
// and line at fault.
std::map<int32_t, std::string> ReadPluginStrings(const StringTableFiles &files);

// The files a description is read from: its symbol header (with the name
// errors give it), the description itself and the string table of its
// labels.
struct DescriptionFiles {
  std::string header_name;
  std::string header;
  std::string description;
  std::string labels;
};

// The files of a plug-in folder. language is a code such as "us"; files of a
// language that is not there are read from strings_us instead.
class ResourceFolder {
public:
  ResourceFolder(std::string folder, std::string language);

  // Where the plug-in's string table is read from.
  StringTableFiles StringFiles() const;
  // The description called name, with its labels. What was read is kept for
  // the process while the files keep their sizes and times.
  Description LoadDescription(const std::string &name) const;

private:
  DescriptionFiles FilesOfDescription(const std::string &name) const;
  // res/relative in the folder.
  std::string ResPath(const std::string &relative) const;
  // relative in the language's strings folder of res/, or in strings_us when
  // the language's has no such file.
  std::string StringsPath(const std::string &relative) const;

  std::string folder_;
  std::string language_;
};

// The whole file, or ResourceError when it is missing, unreadable or larger
// than a resource file may be (the error says how large that is).
std::string ReadResourceFile(const std::string &path);

} // namespace orvane

#endif
