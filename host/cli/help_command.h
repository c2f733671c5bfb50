// orvane-host help [COMMAND], and what --help and --version print: each
// text on standard output, answering ExitStatus::Done.
#ifndef ORVANE_HOST_CLI_HELP_COMMAND_H
#define ORVANE_HOST_CLI_HELP_COMMAND_H

#include "cli/command.h"

namespace orvane {

// The help command, argv[1] being "help": the help of the command it names,
// of help itself, or without one of orvane-host. UsageError for more than
// one word after it, or an unknown command.
int HelpCommand(int argc, char **argv);

// orvane-host --help: the commands, the options and the exit statuses.
int ShowMainHelp();
// orvane-host COMMAND --help.
int ShowCommandHelp(const Command &command);
// orvane-host --version.
int ShowVersion();

} // namespace orvane

#endif
