/*
 * Holds the one ordered list of commands, from which both the names and the lookup are drawn, so a
 * command missing from it can be neither run nor suggested.
 */
#include "cli/command_table.h"

#include "cli/arguments.h"
#include "cli/usage_error.h"
#include "support/nearest_name.h"
#include "support/quote.h"

namespace orvane {

const std::vector<const Command *> &Commands() {
  // The list keeps addresses, so each function must return an object that outlives it.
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

} // namespace orvane
