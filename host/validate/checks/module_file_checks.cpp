// The checks of the module's file itself, read as its system's loader reads
// it: what it imports from outside itself. The module's code runs only
// where its file cannot be read, to tell a file no loader takes from one
// that only this reader refuses.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "loader/module_imports.h"
#include "support/quote.h"
#include "validate/checks/all_checks.h"
#include "validate/checks/check_context.h"

namespace orvane {

namespace {

// What the check allows, and why: nothing. The contract's modules import
// nothing: the plug-in's code calls no function of the system, and the api
// layer brings the little runtime it needs (its copy loops) itself. So any
// import, even one a language runtime brings (KERNEL32 for Windows, the
// system library for macOS), is code outside the module that a render could
// run: an allocation or a lock on every sample, which no count of the
// host's calls sees.
constexpr const char *kNoImport =
    "no import (the contract's modules have none: the api layer brings its own runtime, so any import, a "
    "language runtime's too, is code outside the module that a render could run)";

// How far the fault spells the imports out before it counts the rest, so
// that the whole of it fits the 1024 characters a report gives a message.
constexpr size_t kListedBytes = 560;

// "1 function" or "2 functions".
std::string Counted(size_t count, const char *one, const char *many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The libraries it links, then the functions under the library each comes
// from, the libraries in the order they first come ("it links libc.so.6;
// from libc.so.6 malloc, free; from any library the loader finds them in
// __gmon_start__ (weak)"); as far as kListedBytes, then how many more.
std::string Listed(const ModuleImports &imports) {
  std::vector<std::pair<std::string, std::vector<const ImportedFunction *>>> groups;
  for (const ImportedFunction &function : imports.functions) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto &g) { return g.first == function.library; });
    if (group == groups.end()) group = groups.insert(groups.end(), {function.library, {}});
    group->second.push_back(&function);
  }
  std::string text;
  size_t left = imports.functions.size() + imports.libraries.size();
  const auto more = [&] { return text + ", and " + std::to_string(left) + " more"; };
  for (size_t i = 0; i < imports.libraries.size(); ++i, --left) {
    if (text.size() >= kListedBytes) return more();
    text += (i == 0 ? "it links " : ", ") + ModuleText(imports.libraries[i]);
  }
  for (const auto &[library, functions] : groups) {
    text += (text.empty() ? "from " : "; from ") +
            (library.empty() ? std::string("any library the loader finds them in") : ModuleText(library));
    for (size_t i = 0; i < functions.size(); ++i, --left) {
      if (text.size() >= kListedBytes) return more();
      text += (i == 0 ? " " : ", ") + ModuleText(functions[i]->name) + (functions[i]->weak ? " (weak)" : "");
    }
  }
  return text;
}

std::string Seen(const ModuleImports &imports) {
  return Counted(imports.functions.size(), "function", "functions") + " and " +
         Counted(imports.libraries.size(), "library", "libraries") +
         " (orvane-host info lists each): " + Listed(imports);
}

Verdict ImportsNothing(CheckContext &context) {
  std::string path;
  try {
    path = Module::Locate(context.options().folder, context.options().host.module);
  } catch (const HostError &error) {
    throw ModuleUnavailable(error.what());
  }
  std::string error;
  const std::optional<ModuleImports> imports = ReadModuleImports(path, error);
  // A file the loader refuses too is no module: that is the fault of the
  // check that loads it first, one failure.
  if (!imports) {
    context.Load();
    return Expected("a module file whose imports can be read", error);
  }
  if (!imports->empty()) return Expected(kNoImport, Seen(*imports));
  return std::nullopt;
}

} // namespace

const std::vector<Check> &ModuleFileChecks() {
  static const std::vector<Check> checks = {
      {"module-imports", "the module's file links no library and imports no function", 2, Needs::Nothing,
       ImportsNothing},
  };
  return checks;
}

} // namespace orvane
