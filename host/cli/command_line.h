// orvane-host's command line read into Arguments: the command, then its
// options, each as the command's declaration (command_table.h) says. Help
// and the version are printed as the line asks.
#ifndef ORVANE_HOST_CLI_COMMAND_LINE_H
#define ORVANE_HOST_CLI_COMMAND_LINE_H

#include <optional>
#include <string>

#include "cli/arguments.h"

namespace orvane {

// Parses argv into arguments, every value converted and every check that
// needs no module made. Answers an exit status when it printed help or the
// version and nothing is left to do; otherwise nothing. UsageError for
// anything it cannot take.
std::optional<int> ParseCommandLine(int argc, char **argv, Arguments &arguments);

// What a usage error ends with: "(try orvane-host COMMAND --help)", or
// "(try orvane-host --help)" before a command is known ("").
std::string HelpHint(const std::string &command);

} // namespace orvane

#endif
