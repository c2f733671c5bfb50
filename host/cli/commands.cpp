#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/arguments.h"
#include "cli/crash_report.h"
#include "cli/exit_status.h"
#include "cli/import_lines.h"
#include "cli/input_lines.h"
#include "cli/standard_descriptors.h"
#include "runtime/render_records.h"
#include "samples/sample_lines.h"
#include "shader/fresnel_shader.h"
#include "support/numbers.h"
#include "support/output_file.h"
#include "support/quote.h"
#include "validate/isolation.h"
#include "validate/step_journal.h"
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
  for (const std::string &line : ImportLines(module.path())) std::printf("%s\n", line.c_str());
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
  const bool vectors = arguments.normal || arguments.direction;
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
  node->InitRender();
  const OrvVector colour = arguments.no_volume
                               ? node->Output(SampleRecords().channel)
                               : node->Output(SampleRecords(*arguments.normal, *arguments.direction).channel);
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
  const ValidateArguments &validate = arguments.validate;
  ValidateRequest request = validate.request;
  ValidateOptions &options = request.options;
  options.folder = arguments.folder;
  options.host = arguments.host;
  if (!request.json.empty() && !request.junit.empty() && SameOutputTarget(request.json, request.junit))
    throw UsageError("--json and --junit name the same file " + Quote(request.json));
  if (validate.list) {
    try {
      ListChecks(request, stdout);
    } catch (const ValidateSetupError &error) {
      throw UsageError(error.what());
    }
    return StatusCode(ExitStatus::Done);
  }
  if (!validate.run_check.empty()) {
    const Check *check = FindCheck(validate.run_check);
    if (check == nullptr) throw UsageError("--run-check: no check is called " + Quote(validate.run_check));
    if (!validate.result_handle || !validate.result_token)
      throw UsageError("--run-check needs --result-handle and --result-token");
    return RunCheckInChild(*check, options, *validate.result_handle, *validate.result_token);
  }
  const std::string &folder = arguments.folder;
  const HostOptions &host = arguments.host;
  const std::string module_path = Module::Locate(folder, host.module);
  // The run records, and the command that runs what failed gives again, the
  // module it found, and the Windows host starts a check's process with the
  // same options.
  request.program = arguments.program;
  Arguments located = arguments;
  located.host.module = std::filesystem::path(module_path).filename().string();
  request.verdict_options = VerdictOptions(located);
  // Checks run here report a crash as every other command does, naming the
  // check and its step.
  if (options.in_process) {
    InstallCrashReport(arguments.program);
    SetCrashContext(module_path, folder, "the validate command");
    SetCrashNote(WriteCheckUnderWay);
  }
  for (const std::string *report : {&request.json, &request.junit})
    if (!report->empty()) {
      RefuseOutputOntoPlugin(*report, module_path, folder);
      CheckOutputFile(*report);
    }
  // A report on standard output has it to itself; the check lines go to
  // standard error then.
  const bool report_on_stdout = IsStandardOutput(request.json) || IsStandardOutput(request.junit);
  const int lines_descriptor = report_on_stdout ? 2 : 1; // where the check lines go
#ifndef _WIN32
  // Colour where a terminal shows the lines and the user has not turned it
  // off (NO_COLOR set and not empty); the Windows console would need its
  // escapes switched on first.
  const char *no_colour = std::getenv("NO_COLOR");
  request.colour = OnTerminal(lines_descriptor) && (no_colour == nullptr || *no_colour == '\0');
#endif
  // The lines' descriptor closed by whoever started the host (standard
  // output, or standard error when a report has standard output): the lines
  // go nowhere, and the reports and the exit status carry the verdict.
  std::FILE *lines = report_on_stdout ? stderr : stdout;
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> nowhere(nullptr, std::fclose);
  if (StandardDescriptorWasClosed(lines_descriptor)) {
    nowhere.reset(std::fopen("/dev/null", "w"));
    if (nowhere == nullptr) throw OutputError("cannot open /dev/null for the check lines");
    lines = nowhere.get();
  }
  // The check under way is shown where the lines reach a terminal; not
  // in this process's own runs, whose module prints onto the same terminal
  // and whose crash line would follow a status line half way along a row.
  request.progress = !options.in_process && OnTerminal(lines_descriptor);
  try {
    const ValidateSummary summary = Validate(request, lines);
    // A stopped run ends as a program stopped by SIGINT does.
    if (summary.stopped) return StatusCode(ExitStatus::Stopped);
    return StatusCode(summary.Failing() == 0 ? ExitStatus::Done : ExitStatus::CheckFailed);
  } catch (const ValidateSetupError &error) {
    throw UsageError(error.what());
  }
}

} // namespace orvane
