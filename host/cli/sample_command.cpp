// orvane-host sample: the colour the shader returns for one sample.
#include <cstdio>
#include <memory>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/ior_warning.h"
#include "cli/usage_error.h"
#include "process/exit_status.h"
#include "runtime/module.h"
#include "runtime/render_records.h"
#include "samples/sample_lines.h"
#include "shader/fresnel_shader.h"
#include "support/numbers.h"

namespace orvane {

namespace {

void CheckSample(Arguments &arguments) {
  // What is required, the parser holds to the options' declarations.
  const SampleArguments &sample = arguments.sample;
  if (sample.no_volume && (sample.normal || sample.direction))
    throw UsageError("--no-volume takes neither --normal nor --direction");
}

int Sample(Module &module, const Arguments &arguments) {
  const SampleArguments &sample = arguments.sample;
  const RegisteredShader &shader = module.FirstShader();
  const FresnelParameters parameters = FresnelParametersOf(shader);
  const std::shared_ptr<ShaderNode> node = module.NewNode(shader.id);
  if (sample.ior) {
    WarnOfIorsOutsideLimits(shader, {*sample.ior});
    node->SetReal(parameters.ior, *sample.ior);
  }
  if (sample.invert) node->SetBool(parameters.invert, 1);
  node->InitRender();
  const OrvVector colour = sample.no_volume
                               ? node->Output(SampleRecords().channel)
                               : node->Output(SampleRecords(*sample.normal, *sample.direction).channel);
  node->FreeRender();
  std::printf("%s\n", FormatColour(colour).c_str());
  return StatusCode(ExitStatus::Done);
}

} // namespace

const Command &SampleCommand() {
  static const Command command = {
      "sample",
      "(--normal X,Y,Z --direction X,Y,Z | --no-volume) [OPTIONS]",
      "The colour the shader returns for one sample.",
      {Ior("--ior", "the index of refraction", "the shader's own, " + FormatFloat(kFresnelDefaultIor),
           [](auto &a) { return &a.sample.ior; }),
       Flag("--invert", "one minus the reflectance", [](auto &a) { return &a.sample.invert; }),
       Flag("--no-volume", "a sample without volume data", [](auto &a) { return &a.sample.no_volume; }),
       Vector("--normal", "the shading normal", "", [](auto &a) { return &a.sample.normal; })
           .Required("--no-volume"),
       Vector("--direction", "the ray direction", "", [](auto &a) { return &a.sample.direction; })
           .Required("--no-volume")},
      CheckSample,
      OnModule(Sample),
  };
  return command;
}

} // namespace orvane
