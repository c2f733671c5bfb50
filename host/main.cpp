// orvane-host: loads a shader plug-in module the way the host application
// does, and shows what it registered and what it returns for samples.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <iostream>
#include <string>
#include <vector>

#include "arguments.h"
#ifdef ORVANE_WITH_RENDER
#include "render_commands.h"
#endif
#include "module.h"
#include "render_records.h"
#include "sample_lines.h"
#include "shader_node.h"
#include "validator.h"

namespace {

using namespace orvane;

// The Fresnel shader's parameters.
constexpr int32_t kIorId = 1000;
constexpr int32_t kInvertId = 1001;

const char kUsage[] =
    "usage: orvane-host COMMAND [--plugin DIR] [--module FILE] [--host-version N] [options]\n"
    "  info                    the plug-ins the module registers, with their parameters\n"
    "  sample [--ior X] [--invert] (--no-volume | --normal X,Y,Z --direction X,Y,Z)\n"
    "                          the colour the shader returns for one sample\n"
    "  samples                 reads 'IOR INVERT NX NY NZ DX DY DZ' or 'IOR INVERT none'\n"
    "                          lines from standard input, writes 'R G B' for each\n"
    "  validate [--strictness 1..10] [--seed N] [--threads N]\n"
    "                          tries the module as a host would, and harder; one line per check\n"
    "  preview [--ior LIST] [--invert] [--scene row|inside] [--size WxH] [--samples N]\n"
    "          [--threads N] [--quiet] [--flip-normals] -o FILE.png\n"
    "                          renders spheres shaded by the module\n"
    "  curve [--ior LIST] [--csv] -o FILE.png|FILE.svg\n"
    "                          plots the reflectance against the angle of incidence\n"
    "--plugin defaults to the plug-in folder beside this program (orvane/); --module picks\n"
    "one module file of the folder, by default the one for this platform.\n";

std::string DefaultPluginFolder() {
  const std::string folder = DynamicLibrary::ExecutableFolder();
  return folder.empty() ? "orvane" : folder + "/orvane";
}

// The reference points into the module's own list, which End clears once the last init is closed,
// so it must not be used after that.
const RegisteredShader &FirstShader(const Module &module) {
  if (module.shaders().empty())
    throw HostError(module.path() + " registered no shader (is its display name empty?)");
  return module.shaders().front();
}

// Prints one line per shader, then its description's parameters. A shader that names no
// description stops after the first line; one whose description was not matched at registration
// says so.
void Info(Module &module) {
  if (module.shaders().empty()) std::printf("no plug-ins registered\n");
  for (const RegisteredShader &shader : module.shaders()) {
    std::printf("plug-in %d \"%s\": shader, info %d\n", shader.id, shader.name.c_str(), shader.info);
    if (shader.description_name.empty()) continue;
    if (!shader.description) {
      std::printf("  description %s: not registered\n", shader.description_name.c_str());
      continue;
    }
    const Description &description = *shader.description;
    std::printf("  description %s \"%s\"\n", description.name.c_str(), description.label.c_str());
    // The defaults shown are read from a fresh node and not from the description, so they are the
    // values the node holds before this program sets any.
    ShaderNode node(module, shader.id);
    for (const Parameter &parameter : description.parameters) {
      std::string line = "    " + std::to_string(parameter.id) + " " + parameter.symbol + " " +
                         ParameterTypeName(parameter.type) + " default ";
      // "none" marks a parameter the node holds no value for, where the preset 0 passed to the
      // getters would look like a real default. Types other than Bool and Real are read as a
      // 32-bit integer through GetBool.
      if (!node.Holds(parameter.id)) line += "none";
      else if (parameter.type == ParameterType::Bool)
        line += node.GetBool(parameter.id, 0) ? "on" : "off";
      else if (parameter.type == ParameterType::Real)
        line += FormatNumber(node.GetReal(parameter.id, 0.0f));
      else
        line += std::to_string(node.GetBool(parameter.id, 0));
      if (parameter.min) line += " min " + FormatNumber(*parameter.min);
      if (parameter.max) line += " max " + FormatNumber(*parameter.max);
      if (parameter.step) line += " step " + FormatNumber(*parameter.step);
      line += " \"" + parameter.label + "\"";
      std::printf("%s\n", line.c_str());
    }
  }
}

void Sample(Module &module, Arguments &args) {
  const std::optional<std::string> ior = args.Value("--ior");
  const bool invert = args.Flag("--invert");
  const bool no_volume = args.Flag("--no-volume");
  const std::optional<std::string> normal = args.Value("--normal");
  const std::optional<std::string> direction = args.Value("--direction");
  args.ExpectNoMore();
  // Exactly two forms pass these tests: --no-volume alone, or both vectors without it. A single
  // vector fails the second test.
  if (no_volume && (normal || direction))
    throw UsageError("--no-volume takes neither --normal nor --direction");
  if (!no_volume && !(normal && direction))
    throw UsageError("sample needs --no-volume, or both --normal and --direction");
  ShaderNode node(module, FirstShader(module).id);
  // Parameters are set before InitRender, the same order Samples keeps. An option that was not
  // given leaves the node's own value in place.
  if (ior) node.SetReal(kIorId, ToSingle(NumberArgument(*ior, "--ior")));
  if (invert) node.SetBool(kInvertId, 1);
  node.InitRender();
  // The temporary SampleRecords lives until the end of the whole statement, so its channel is
  // still there while Output runs.
  const OrvVector colour =
      no_volume ? node.Output(SampleRecords().channel)
                : node.Output(SampleRecords(VectorArgument(*normal, "--normal"),
                                            VectorArgument(*direction, "--direction"))
                                  .channel);
  node.FreeRender();
  std::printf("%s\n", FormatColour(colour).c_str());
}

// Returns the exit status: 2 at the first malformed line.
int Samples(Module &module, Arguments &args) {
  args.ExpectNoMore();
  ShaderNode node(module, FirstShader(module).id);
  std::string line, out;
  long number = 0;
  bool rendering = false;
  float ior = 0.0f;
  int32_t invert = 0;
  int status = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    std::optional<SampleLine> sample;
    try {
      sample = ParseSampleLine(line);
    } catch (const SampleLineError &error) {
      // What came before the bad line is answered, then the error follows.
      std::fwrite(out.data(), 1, out.size(), stdout);
      // Cleared so that the write after the loop does not repeat these lines.
      out.clear();
      std::fflush(stdout);
      std::fprintf(stderr, "line %ld: %s\n", number, error.what());
      status = 2;
      break;
    }
    // A line without a sample gets no answer line, but it still counts in the line numbers of
    // error messages.
    if (!sample) continue;
    // The render is set up again only when a parameter differs from the previous sample's; the
    // first sample counts as changed because rendering is still false. The IOR is compared by its
    // bits, so 0 and -0 differ, while a NaN equals a NaN of the same bits.
    const bool changed = !rendering || std::memcmp(&sample->ior, &ior, sizeof ior) != 0 ||
                         sample->invert != invert;
    if (changed) {
      // The old render is closed before the parameters change; on the first sample there is none
      // to close.
      if (rendering) node.FreeRender();
      ior = sample->ior;
      invert = sample->invert;
      node.SetReal(kIorId, ior);
      node.SetBool(kInvertId, invert);
      node.InitRender();
      rendering = true;
    }
    const OrvVector colour = sample->has_volume
                                 ? node.Output(SampleRecords(sample->normal, sample->direction).channel)
                                 : node.Output(SampleRecords().channel);
    out += FormatColour(colour);
    out += '\n';
    // Answers are gathered and written in blocks once more than 65536 bytes wait; the rest is
    // written after the loop.
    if (out.size() > 1 << 16) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  // Reached after a bad line as well as at the end of input, so an open render is closed either
  // way. Input without samples never opened one.
  if (rendering) node.FreeRender();
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return status;
}

// Exit status 0 only when every check passed.
int ValidateCommand(const std::string &folder, const HostOptions &host, Arguments &args) {
  ValidateOptions options;
  options.folder = folder;
  options.host = host;
  if (const auto strictness = args.Value("--strictness"))
    options.strictness = IntegerArgument(*strictness, "--strictness", 1, 10);
  if (const auto seed = args.Value("--seed"))
    options.seed = static_cast<uint64_t>(IntegerArgument(*seed, "--seed", 0, INT32_MAX));
  if (const auto threads = args.Value("--threads"))
    options.threads = IntegerArgument(*threads, "--threads", 1, 1024);
  args.ExpectNoMore();
  return Validate(options, stdout).failed == 0 ? 0 : 1;
}

// Checks the command, reads the common options, loads and starts the module, hands it to the
// command's function and shuts it down. If something throws after Load, the unique_ptr destroys
// the Module, whose destructor does the shutdown.
int Run(int argc, char **argv) {
  Arguments args(argc, argv);
  const std::string command = args.Command();
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool render = command == "preview" || command == "curve";
#ifdef ORVANE_WITH_RENDER
  if (render) CheckRenderArguments(command, args);
#else
  if (render) throw UsageError(command + " is not part of this build of orvane-host");
#endif
  if (command != "info" && command != "sample" && command != "samples" && command != "validate" &&
      !render)
    throw UsageError("unknown command '" + command + "' (try orvane-host --help)");
  HostOptions options;
  const std::string folder = args.Value("--plugin").value_or(DefaultPluginFolder());
  // An empty name makes Module::Load pick the folder's only module for this platform.
  options.module = args.Value("--module").value_or("");
  if (const auto version = args.Value("--host-version"))
    options.version = IntegerArgument(*version, "--host-version");
  // Validate gets the folder and not a loaded module. A process may hold a module file only once
  // at a time, so a Module kept here would make a further Load of it throw.
  if (command == "validate") return ValidateCommand(folder, options, args);

  std::unique_ptr<Module> module = Module::Load(folder, options);
  // Throws unless init, resource load and start all answer 1, so the commands below work on a
  // started module.
  module->StartOrThrow();
  int status = 0;
  if (command == "info") {
    args.ExpectNoMore();
    Info(*module);
  } else if (command == "sample") {
    Sample(*module, args);
#ifdef ORVANE_WITH_RENDER
  } else if (command == "preview") {
    PreviewCommand(*module, args);
  } else if (command == "curve") {
    CurveCommand(*module, args);
#endif
  } else {
    status = Samples(*module, args);
  }
  std::fflush(stdout);
  const std::vector<std::string> diagnostics = module->diagnostics();
  // Called once the command has returned; it lists the memory, strings and resources the module
  // never gave back.
  const std::vector<std::string> left = module->Shutdown();
  for (const std::string &line : diagnostics) std::fprintf(stderr, "orvane-host: %s\n", line.c_str());
  for (const std::string &line : left)
    std::fprintf(stderr, "orvane-host: at unload: %s\n", line.c_str());
  // One diagnostic or one leftover turns the status into 2, even when every answer was printed;
  // otherwise the command's own status stands.
  return diagnostics.empty() && left.empty() ? status : 2;
}

} // namespace

// Exit status is 0 for success, 1 for a validate run with failed checks, and 2 for a bad sample
// line, a diagnostic, a leftover or an exception.
int main(int argc, char **argv) {
#ifdef _WIN32
  // Answers are bytes, the same on every platform: no CR before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  try {
    return Run(argc, argv);
  } catch (const std::exception &error) {
    std::fflush(stdout);
    std::fprintf(stderr, "orvane-host: %s\n", error.what());
    return 2;
  }
}
