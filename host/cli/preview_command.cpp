// orvane-host preview: spheres shaded by the module, rendered into a PNG
// file.
#include <chrono>
#include <cstdio>
#include <functional>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/ior_warning.h"
#include "cli/output_format.h"
#include "cli/terminal.h"
#include "cli/usage_error.h"
#include "process/exit_status.h"
#include "process/standard_descriptors.h"
#include "render/preview.h"
#include "runtime/module.h"
#include "shader/fresnel_shader.h"
#include "support/numbers.h"
#include "support/output_file.h"
#include "support/thread_group.h"

namespace orvane {

namespace {

// The options are checked before any module is loaded, so that a bad
// command line fails at once.
void CheckPreview(Arguments &arguments) {
  const PreviewArguments &preview = arguments.preview;
  const PreviewOptions &o = preview.options;
  // The camera inside a sphere sees one sphere: a second index would be
  // dropped unseen.
  if (o.scene == PreviewScene::Inside && o.iors.size() > 1)
    throw UsageError("--scene inside shows one sphere; give --ior one index, not " +
                     std::to_string(o.iors.size()));
  if (const auto problem = PreviewSizeProblem(o)) throw UsageError("--size " + *problem);
  if (!FormatNamed(FormatOf(preview.output, preview.format, "png"), kPreviewFormats))
    throw UsageError("preview writes " + FormatsInWords(kPreviewFormats));
  RefuseTerminalOutput(preview.output);
}

// The share of a render done, on standard error once it has taken a second:
// on a terminal one line rewritten in place; elsewhere (a log, a pipe) a
// whole line every few seconds. shown says whether anything was.
std::function<void(double)> ShowProgress(const std::string &output, bool terminal, bool &shown) {
  const auto start = std::chrono::steady_clock::now();
  return [output, &shown, terminal, start, last = start](double done) mutable {
    const auto now = std::chrono::steady_clock::now();
    if (now - start < std::chrono::seconds(1)) return;
    if (terminal) {
      std::fprintf(stderr, "\rorvane-host: rendering %s: %3.0f%%", output.c_str(), done * 100.0);
    } else {
      if (shown && now - last < std::chrono::seconds(5)) return;
      std::fprintf(stderr, "orvane-host: rendering %s: %.0f%%\n", output.c_str(), done * 100.0);
    }
    std::fflush(stderr);
    last = now;
    shown = true;
  };
}

// Renders the module's first shader as spheres into a PNG file, its
// progress on standard error unless quiet.
int Preview(Module &module, const Arguments &arguments) {
  PreviewArguments line = arguments.preview;
  WarnOfIorsOutsideLimits(module.FirstShader(), line.options.iors);
  // Found out before a long render starts; the target itself is left as it is.
  RefuseOutputOntoPlugin(line.output, module.path(), module.folder());
  CheckOutputFile(line.output);
  const bool terminal = OnTerminal(2);
  bool shown = false;
  if (!line.quiet) line.options.progress = ShowProgress(line.output, terminal, shown);
  const GreyImage image = RenderPreview(module, line.options);
  if (shown)
    std::fprintf(stderr, "%sorvane-host: rendering %s: done\n", terminal ? "\r" : "", line.output.c_str());
  WritePng(line.output, image);
  return StatusCode(ExitStatus::Done);
}

} // namespace

const Command &PreviewCommand() {
  static const std::string shader_ior = FormatFloat(kFresnelDefaultIor);
  static const PreviewOptions &defaults = DefaultArguments().preview.options;
  static const Command command = {
      "preview",
      "-o FILE.png [OPTIONS]",
      "Renders spheres shaded by the module to a PNG file.",
      {Iors("--ior", "one sphere per index, comma-separated",
            "one sphere at the shader's own index, " + shader_ior,
            [](auto &a) { return &a.preview.options.iors; }),
       Flag("--invert", "one minus the reflectance", [](auto &a) { return &a.preview.options.invert; }),
       OneOf("--scene", SceneNames(), SceneNamed, "spheres in a row, or the camera inside a sphere",
             SceneName(defaults.scene), [](auto &a) { return &a.preview.options.scene; }),
       Size("--size", kMostPreviewSide, "the image size",
            std::to_string(defaults.width) + "x" + std::to_string(defaults.height),
            [](auto &a) { return &a.preview.options; }),
       Integer("--samples", "N", 1, 4096, "samples a pixel", std::to_string(defaults.samples),
               [](auto &a) { return &a.preview.options.samples; }),
       Integer("--threads", "N", 1, kMostThreads, "render threads", "all cores",
               [](auto &a) { return &a.preview.options.threads; }),
       Flag("--quiet", "no progress on standard error", [](auto &a) { return &a.preview.quiet; }),
       Flag("--flip-normals", "hand the shader the reversed normals",
            [](auto &a) { return &a.preview.options.flip_normals; }),
       Path("-o,--output", FileChoices(kPreviewFormats), "the image to write; - for standard output", "",
            [](auto &a) { return &a.preview.output; })
           .Required(),
       Text("--format", FormatChoices(kPreviewFormats), "the file's format; PNG is the only one",
            "from the file's name", [](auto &a) { return &a.preview.format; })},
      CheckPreview,
      OnModule(Preview),
  };
  return command;
}

} // namespace orvane
