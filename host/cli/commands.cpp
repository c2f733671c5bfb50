#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/arguments.h"
#include "cli/input_lines.h"
#include "process/crash_report.h"
#include "process/exit_status.h"
#include "samples/sample_lines.h"
#include "samples/sample_records.h"
#include "shader/fresnel_shader.h"
#include "support/numbers.h"
#include "support/output_file.h"
#include "support/quote.h"
#include "validate/validator.h"

namespace orvane {

namespace {

// The longest sample line the host reads; a longer one is refused after this
// many bytes, unread beyond them.
constexpr size_t kMaxSampleLineBytes = 64 * 1024;

// Writes what is gathered in out and empties it.
void Flush(std::string &out) {
  WriteStandardOutput(out);
  out.clear();
}

std::string DefaultText(const ShaderNode &node, const Parameter &parameter) {
  if (!node.Holds(parameter.id)) return "none";
  switch (parameter.type) {
  case ParameterType::Bool: return node.GetInteger(parameter.id, 0) ? "on" : "off";
  case ParameterType::Real: return FormatFloat(node.GetReal(parameter.id, 0.0f));
  case ParameterType::Long: return std::to_string(node.GetInteger(parameter.id, 0));
  }
  return "?";
}

} // namespace

void InfoCommand(Module &module) {
  if (module.shaders().empty()) std::printf("no plug-ins registered\n");
  // The shaders registered by start; a module that registers more while its
  // nodes are made adds them behind, where this loop does not go.
  const size_t registered = module.shaders().size();
  for (size_t i = 0; i < registered; ++i) {
    const RegisteredShader &shader = module.shaders()[i];
    std::printf("plug-in %d \"%s\": shader, info %d\n", shader.id, ModuleText(shader.name).c_str(),
                shader.info);
    if (shader.description_name.empty()) continue;
    if (!shader.description) {
      std::printf("  description %s: not registered\n", ModuleText(shader.description_name).c_str());
      continue;
    }
    const Description &description = *shader.description;
    std::printf("  description %s \"%s\"\n", ModuleText(description.name).c_str(),
                ModuleText(description.label).c_str());
    const std::shared_ptr<ShaderNode> node = module.NewNode(shader.id);
    for (const Parameter &parameter : description.parameters) {
      std::string line = "    " + std::to_string(parameter.id) + " " + ModuleText(parameter.symbol) + " " +
                         ParameterTypeName(parameter.type) + " default " + DefaultText(*node, parameter);
      if (parameter.min) line += " min " + FormatNumber(*parameter.min);
      if (parameter.max) line += " max " + FormatNumber(*parameter.max);
      if (parameter.step) line += " step " + FormatNumber(*parameter.step);
      line += " \"" + ModuleText(parameter.label) + "\"";
      std::printf("%s\n", line.c_str());
    }
  }
}

void CheckSampleArguments(const SampleArguments &arguments) {
  // What is required, the parser holds to its table.
  const bool vectors = arguments.normal || arguments.direction || arguments.no_ray;
  if (arguments.no_volume && vectors) throw UsageError("--no-volume takes neither --normal nor --direction");
}

void SampleCommand(Module &module, const SampleArguments &arguments) {
  const RegisteredShader &shader = module.FirstShader();
  const FresnelParameters parameters = FresnelParametersOf(shader);
  const std::shared_ptr<ShaderNode> node = module.NewNode(shader.id);
  if (arguments.ior) {
    WarnOfIorsOutsideLimits(shader, {*arguments.ior});
    node->SetReal(parameters.ior, *arguments.ior);
  }
  if (arguments.invert) node->SetBool(parameters.invert, 1);
  SampleLine sample;
  if (arguments.no_ray)
    sample = RaylessSample(0.0f, 0, *arguments.normal);
  else if (!arguments.no_volume)
    sample = VolumeSample(0.0f, 0, *arguments.normal, *arguments.direction);
  node->InitRender(&RenderSetup());
  // The line's index and invert switch are not used: the node's are.
  const OrvVector colour = ShadeSample(*node, sample);
  node->FreeRender();
  std::printf("%s\n", FormatColour(colour).c_str());
}

int SamplesCommand(Module &module) {
  const RegisteredShader &shader = module.FirstShader();
  const FresnelParameters parameters = FresnelParametersOf(shader);
  const std::shared_ptr<ShaderNode> node = module.NewNode(shader.id);
  std::string line, out;
  // What is answered goes out before the host waits for more input, or
  // before the crash line when the module crashes, which names the line.
  InputLines input([&out] { Flush(out); });
  const CrashAnswers crash(out);
  long number = 0;
  SampleRenders renders(*node, parameters);
  ExitStatus status = ExitStatus::Done;
  while (true) {
    const LineRead read = input.Next(line, kMaxSampleLineBytes);
    if (read == LineRead::End) break;
    crash.At(++number);
    std::optional<SampleLine> sample;
    try {
      if (read == LineRead::TooLong)
        throw SampleLineError("longer than " + std::to_string(kMaxSampleLineBytes) + " bytes");
      sample = ParseSampleLine(line);
    } catch (const SampleLineError &error) {
      // What came before the bad line is answered, then the error follows.
      Flush(out);
      std::fprintf(stderr, "orvane-host: samples: line %ld: %s\n", number, error.what());
      status = ExitStatus::Unusable;
      break;
    }
    if (!sample) continue;
    if (renders.Begins(*sample)) WarnOfIorsOutsideLimits(shader, {sample->ior});
    out += FormatColour(renders.Shade(*sample));
    out += '\n';
    if (out.size() > 1 << 16) Flush(out);
  }
  crash.At(0);
  renders.End();
  if (status == ExitStatus::Done && input.error() != 0)
    throw InputError("cannot read standard input: " + std::string(std::strerror(input.error())));
  Flush(out);
  return StatusCode(status);
}

int ValidateCommand(const Arguments &arguments) {
  try {
    return Validate(arguments.validate);
  } catch (const ValidateSetupError &error) {
    throw UsageError(error.what());
  }
}

} // namespace orvane
