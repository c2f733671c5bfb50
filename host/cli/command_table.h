// The commands of orvane-host, each declared in a file of its own
// (info_command.cpp, sample_command.cpp, samples_command.cpp,
// validate_command.cpp, compare_command.cpp, preview_command.cpp,
// curve_command.cpp), and the table of them the parser and the help read.
// The help command, which takes no options of its own, is help_command.h.
#ifndef ORVANE_HOST_CLI_COMMAND_TABLE_H
#define ORVANE_HOST_CLI_COMMAND_TABLE_H

#include <string>
#include <vector>

#include "cli/command.h"

namespace orvane {

const Command &InfoCommand();
const Command &SampleCommand();
const Command &SamplesCommand();
const Command &ValidateCommand();
const Command &CompareCommand();
const Command &PreviewCommand();
const Command &CurveCommand();

// The options every command takes, after its own: which module to load, and
// how (common_options.cpp).
const std::vector<Option> &CommonOptions();

// The commands, in the order the help lists them.
const std::vector<const Command *> &Commands();
std::vector<std::string> CommandNames();

// The command called name, or a UsageError that names the nearest one.
const Command &KnownCommand(const std::string &name);

} // namespace orvane

#endif
