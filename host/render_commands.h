// The commands that show what a shader renders: preview and curve.
#ifndef ORVANE_HOST_RENDER_COMMANDS_H
#define ORVANE_HOST_RENDER_COMMANDS_H

#include "arguments.h"
#include "module.h"

namespace orvane {

// orvane-host preview [--ior LIST] [--invert] [--scene NAME] [--size WxH]
//   [--samples N] [--threads N] [--quiet] [--flip-normals] -o FILE.png
void PreviewCommand(Module &module, Arguments &args);
// orvane-host curve [--ior LIST] [--csv] -o FILE.png|FILE.svg
void CurveCommand(Module &module, Arguments &args);

// Checks the arguments of both before any module is loaded, so that a bad
// command line fails at once.
void CheckRenderArguments(const std::string &command, Arguments args);

} // namespace orvane

#endif
