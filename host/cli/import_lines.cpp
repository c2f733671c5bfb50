/*
 * Turns the imports read from a module's file into printable lines, all libraries first and then
 * all functions.
 */
#include "cli/import_lines.h"

#include <optional>

#include "loader/module_imports.h"
#include "runtime/host_error.h"
#include "support/quote.h"

namespace orvane {

std::vector<std::string> ImportLines(const std::string &module_path) {
  std::string error;
  const std::optional<ModuleImports> imports = ReadModuleImports(module_path, error);
  // No value means that the read failed, with the reason in error; imports that were read but are
  // empty give a line below.
  if (!imports) throw HostError(module_path + ": its imports cannot be read: " + error);
  if (imports->empty()) return {"module imports nothing"};
  std::vector<std::string> lines;
  for (const std::string &library : imports->libraries)
    lines.push_back("module links " + ModuleText(library));
  for (const ImportedFunction &function : imports->functions)
    lines.push_back("module imports " + DescribeImport(function));
  return lines;
}

} // namespace orvane
