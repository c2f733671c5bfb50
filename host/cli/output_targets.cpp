/*
 * Checks a command's output path against the plug-in's own files and against terminals; the
 * terminal check returns quietly when the path is acceptable and throws UsageError otherwise.
 */
#include "cli/output_targets.h"

#include <optional>

#include "cli/terminal.h"
#include "cli/usage_error.h"
#include "support/joined_path.h"
#include "support/output_file.h"
#include "support/quote.h"

namespace orvane {

void RefuseOutputOntoPlugin(const std::string &output, const std::string &module_path,
                            const std::string &folder) {
  RefuseOutputOnto(output, module_path, "the module under test");
  RefuseOutputOnto(output, JoinedPath(folder, "res"), "in the plug-in's resources");
}

void RefuseTerminalOutput(const std::string &path) {
  const std::optional<int> descriptor = OutputDescriptor(path);
  // Where the path stands for a descriptor, that descriptor decides; any other path is judged by
  // NamesTerminal.
  if (descriptor ? !OnTerminal(*descriptor) : !NamesTerminal(path)) return;
  if (descriptor == 1) throw UsageError("standard output is a terminal; redirect it or give -o FILE");
  throw UsageError(Quote(path) + " is a terminal; give -o FILE");
}

} // namespace orvane
