// The readers of a module's imports over arbitrary bytes, as any of the
// three formats: every file is read or refused with one line, never crashes
// the host, never runs for long.
#include <cstdint>
#include <string>
#include <vector>

#include "loader/module_imports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string error;
  const std::optional<orvane::ModuleImports> imports =
      orvane::ImportsOfModuleBytes(std::vector<uint8_t>(data, data + size), error);
  if (!imports && (error.empty() || error.find('\n') != std::string::npos)) __builtin_trap();
  return 0;
}
