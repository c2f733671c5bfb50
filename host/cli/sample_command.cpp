// orvane-host sample: the colour the shader returns for one sample.
#include <cstdio>
#include <memory>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/ior_warning.h"
#include "cli/usage_error.h"
#include "process/exit_status.h"
#include "runtime/module.h"
#include "samples/sample_lines.h"
#include "samples/sample_records.h"
#include "shader/fresnel_shader.h"
#include "support/numbers.h"
#include "support/quote.h"

namespace orvane {

namespace {

void CheckSample(Arguments &arguments) {
  // What is required, the parser holds to the options' declarations.
  const SampleArguments &sample = arguments.sample;
  if (sample.no_volume && (sample.normal || sample.direction || sample.no_ray))
    throw UsageError("--no-volume takes neither --normal nor --direction");
}

// --direction: a vector, or none for volume data whose ray is null.
void SetDirection(Arguments &arguments, const OptionValue &value) {
  if (value.Text() == "none") {
    arguments.sample.no_ray = true;
    return;
  }
  // A word that is no vector is neither of the two values.
  if (value.Text().find(',') == std::string::npos)
    throw UsageError("--direction expects X,Y,Z or none, found " + Quote(value.Text()));
  arguments.sample.direction = value.Vector();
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
  SampleLine line;
  if (sample.no_ray)
    line = RaylessSample(0.0f, 0, *sample.normal);
  else if (!sample.no_volume)
    line = VolumeSample(0.0f, 0, *sample.normal, *sample.direction);
  node->InitRender(&RenderSetup());
  // The line's index and invert switch are not used: the node's are.
  const OrvVector colour = ShadeSample(*node, line);
  node->FreeRender();
  std::printf("%s\n", FormatColour(colour).c_str());
  return StatusCode(ExitStatus::Done);
}

} // namespace

const Command &SampleCommand() {
  static const Command command = {
      "sample",
      "(--normal X,Y,Z --direction X,Y,Z|none | --no-volume) [OPTIONS]",
      "The colour the shader returns for one sample.",
      {Ior("--ior", "the index of refraction", "the shader's own, " + FormatFloat(kFresnelDefaultIor),
           [](auto &a) { return &a.sample.ior; }),
       Flag("--invert", "one minus the reflectance", [](auto &a) { return &a.sample.invert; }),
       Flag("--no-volume", "a sample without volume data", [](auto &a) { return &a.sample.no_volume; }),
       Vector("--normal", "the shading normal", "", [](auto &a) { return &a.sample.normal; })
           .Required("--no-volume"),
       Custom("--direction", "X,Y,Z|none", "the ray direction; none: volume data whose ray is null", "",
              SetDirection)
           .Required("--no-volume")},
      CheckSample,
      OnModule(Sample),
  };
  return command;
}

} // namespace orvane
