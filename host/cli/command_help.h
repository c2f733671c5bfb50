// A command's help, made from its declaration: the usage line, what it does,
// its note, and a row for each option it takes, with the option's default
// and what requires it.
#ifndef ORVANE_HOST_CLI_COMMAND_HELP_H
#define ORVANE_HOST_CLI_COMMAND_HELP_H

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/help_text.h"

namespace orvane {

// An option as a command's help shows it: the term ("--ior X", "-o,
// --output FILE.png"), what it is, the value that holds when it is not
// given ("" for none), and what requires it ("required", "required without
// --csv"; "" when nothing does).
struct OptionRow {
  std::string term;
  std::string help;
  std::string fallback;
  std::string required;
};

// The options the help of command lists, in its order: the command's own,
// then those every command takes. UsageError for an unknown command.
std::vector<OptionRow> HelpRows(const std::string &command);
// The paragraph the help of command adds below what the command does, or "".
std::string HelpNote(const std::string &command);

// The whole help of command, as orvane-host COMMAND --help prints it.
std::string CommandHelp(const Command &command);

// The row every help ends its options with.
inline const HelpEntry kHelpEntry = {"-h, --help", "show this help and exit"};

} // namespace orvane

#endif
