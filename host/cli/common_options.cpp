/*
 * Declares the options shared by all commands, each with the field it fills and its role in the
 * validator's verdicts.
 */
#include "cli/arguments.h"
#include "cli/command_table.h"

namespace orvane {

const std::vector<Option> &CommonOptions() {
  using Role = VerdictOption::Role;
  // Built once, so entries keep their addresses: ParseOptions tells a repeated option by its
  // pointer. The --plugin default is only help text; ParseCommandLine finds the folder when none
  // is given.
  static const std::vector<Option> options = {
      Path("--plugin", "DIR", "the plug-in folder",
           "orvane/ beside this program, then ../../orvane from tools/PLATFORM/",
           [](auto &a) { return &a.folder; })
          .ShapesVerdicts(Role::Folder),
      Text("--module", "FILE", "the module file of the folder to load", "the one for this platform",
           [](auto &a) { return &a.host.module; })
          .ShapesVerdicts(Role::Module),
      Integer("--host-version", "N", INT32_MIN, INT32_MAX, "the version number the host's table carries",
              std::to_string(DefaultArguments().host.version), [](auto &a) { return &a.host.version; })
          .ShapesVerdicts(Role::WhenGiven),
  };
  return options;
}

} // namespace orvane
