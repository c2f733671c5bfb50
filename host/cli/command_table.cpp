#include "cli/command_table.h"

#include <algorithm>

#include "cli/arguments.h"
#include "cli/usage_error.h"
#include "support/nearest_name.h"
#include "support/quote.h"

namespace orvane {

const std::vector<const Command *> &Commands() {
  static const std::vector<const Command *> commands = {
      &InfoCommand(),    &SampleCommand(),  &SamplesCommand(), &ValidateCommand(),
      &CompareCommand(), &PreviewCommand(), &CurveCommand(),
  };
  return commands;
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const Command *command : Commands()) names.push_back(command->name);
  return names;
}

const Command &KnownCommand(const std::string &name) {
  for (const Command *command : Commands())
    if (name == command->name) return *command;
  throw UsageError("unknown command " + Quote(name) + DidYouMean(name, CommandNames()));
}

bool Given(const Arguments &arguments, const Option &option) {
  return std::find(arguments.given.begin(), arguments.given.end(), option.LongName()) !=
         arguments.given.end();
}

std::vector<VerdictOption> VerdictOptions(const Arguments &arguments) {
  const Command &command = KnownCommand(arguments.command);
  std::vector<VerdictOption> options;
  for (const std::vector<Option> *table : {&CommonOptions(), &command.options})
    for (const Option &option : *table)
      if (option.shapes)
        options.push_back({option.LongName(), option.taken(arguments), *option.shapes, option.kind,
                           Given(arguments, option)});
  return options;
}

} // namespace orvane
