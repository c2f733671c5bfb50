// The commands of orvane-host that read and sample a module, and the one that
// validates it. Each takes its options as the command line gave them.
#ifndef ORVANE_HOST_CLI_COMMANDS_H
#define ORVANE_HOST_CLI_COMMANDS_H

#include <string>

#include "cli/command_line.h"
#include "runtime/module.h"

namespace orvane {

// orvane-host info: what the module's file imports, then the registered
// plug-ins and their described parameters.
void InfoCommand(Module &module);
// orvane-host sample: one sample's colour. The options are checked by
// CheckSampleArguments before any module is loaded.
void SampleCommand(Module &module, const SampleArguments &arguments);
void CheckSampleArguments(const SampleArguments &arguments);
// orvane-host samples: a colour for each line of standard input. Answers the
// exit status: Unusable at the first malformed line.
int SamplesCommand(Module &module);
// orvane-host validate. Answers the exit status: Done only when every check
// passed.
int ValidateCommand(const Arguments &arguments);

} // namespace orvane

#endif
