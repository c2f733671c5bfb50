// How orvane-host validate runs, once its command line is read.
#ifndef ORVANE_HOST_CLI_COMMANDS_H
#define ORVANE_HOST_CLI_COMMANDS_H

#include "cli/arguments.h"

namespace orvane {

// orvane-host validate. Answers the exit status: Done only when every check
// passed.
int ValidateCommand(const Arguments &arguments);

} // namespace orvane

#endif
