// The commands that show what a shader renders: preview and curve.
#ifndef ORVANE_HOST_CLI_RENDER_COMMANDS_H
#define ORVANE_HOST_CLI_RENDER_COMMANDS_H

#include <string>

#include "cli/command_line.h"
#include "runtime/module.h"

namespace orvane {

// orvane-host preview [--ior LIST] [--invert] [--scene NAME] [--size WxH]
//   [--samples N] [--threads N] [--quiet] [--flip-normals] -o FILE.png
void PreviewCommand(Module &module, const CommandLine &line);
// orvane-host curve [--ior LIST] [--csv] -o FILE.png|FILE.svg
void CurveCommand(Module &module, const CommandLine &line);

// Checks the options of either before any module is loaded, so that a bad
// command line fails at once.
void CheckRenderArguments(const CommandLine &line);

} // namespace orvane

#endif
