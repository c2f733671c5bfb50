// orvane-host info: what the module's file imports, then the plug-ins the
// module registers and their described parameters.
#include <cstdio>
#include <memory>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/import_lines.h"
#include "process/exit_status.h"
#include "runtime/module.h"
#include "support/numbers.h"
#include "support/quote.h"

namespace orvane {

namespace {

std::string DefaultText(const ShaderNode &node, const Parameter &parameter) {
  if (!node.Holds(parameter.id)) return "none";
  switch (parameter.type) {
  case ParameterType::Bool: return node.GetInteger(parameter.id, 0) ? "on" : "off";
  case ParameterType::Real: return FormatFloat(node.GetReal(parameter.id, 0.0f));
  case ParameterType::Long: return std::to_string(node.GetInteger(parameter.id, 0));
  }
  return "?";
}

// The description's lines: its name and label, then a parameter a line.
void PrintDescription(Module &module, const RegisteredShader &shader) {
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

int Info(Module &module, const Arguments &) {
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
    if (shader.description)
      PrintDescription(module, shader);
    else
      std::printf("  description %s: not registered\n", ModuleText(shader.description_name).c_str());
  }
  return StatusCode(ExitStatus::Done);
}

} // namespace

const Command &InfoCommand() {
  static const Command command = {
      "info",
      "[OPTIONS]",
      "What the module's file imports, and the plug-ins the module registers, with their parameters.",
      {},
      nullptr,
      OnModule(Info),
  };
  return command;
}

} // namespace orvane
