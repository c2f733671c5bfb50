// The commands that show what a shader renders: preview and curve.
#ifndef ORVANE_HOST_CLI_RENDER_COMMANDS_H
#define ORVANE_HOST_CLI_RENDER_COMMANDS_H

#include <string>

#include "cli/command_line.h"
#include "runtime/module.h"

namespace orvane {

// orvane-host preview [--ior LIST] [--invert] [--scene row|inside]
//   [--size WxH] [--samples N] [--threads N] [--quiet] [--flip-normals]
//   [--format png] -o FILE.png
void PreviewCommand(Module &module, const PreviewArguments &arguments);
// orvane-host curve [--ior LIST] [--csv] [--format svg|png|csv]
//   (-o FILE.svg|FILE.png|FILE.csv | --csv)
void CurveCommand(Module &module, const CurveArguments &arguments);

// Check the options of either, before any module is loaded, so that a bad
// command line fails at once; CheckCurveArguments settles the format written.
void CheckPreviewArguments(const PreviewArguments &arguments);
void CheckCurveArguments(CurveArguments &arguments);

} // namespace orvane

#endif
