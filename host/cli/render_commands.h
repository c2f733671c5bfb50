// The commands that show what a shader renders: preview and curve.
#ifndef ORVANE_HOST_CLI_RENDER_COMMANDS_H
#define ORVANE_HOST_CLI_RENDER_COMMANDS_H

#include <string>

#include "cli/command_line.h"
#include "runtime/module.h"

namespace orvane {

// Renders the module's first shader as spheres into a PNG file, its
// progress on standard error unless quiet.
void PreviewCommand(Module &module, const PreviewArguments &arguments);
// Samples the first shader's reflectance over the angles of incidence and
// writes it as the format settled: an SVG or PNG plot, or a CSV table.
void CurveCommand(Module &module, const CurveArguments &arguments);

// Check the options of either, before any module is loaded, so that a bad
// command line fails at once; CheckCurveArguments settles the format written.
void CheckPreviewArguments(const PreviewArguments &arguments);
void CheckCurveArguments(CurveArguments &arguments);

} // namespace orvane

#endif
