// One command of orvane-host as its own file declares it (info_command.cpp,
// sample_command.cpp, ...): its name, usage line, help, options and what it
// does. The parser, the help and the verdict options read these rows;
// commands.h lists them.
#ifndef ORVANE_HOST_CLI_COMMAND_H
#define ORVANE_HOST_CLI_COMMAND_H

#include <string>
#include <vector>

#include "cli/option.h"
#include "validate/validator.h"

namespace orvane {

class Module;
struct Arguments;

// What a command does once its command line is read: runs on the module,
// loaded and started as a host starts it, with a crash of it reported; or
// by itself (validate and compare, which load their modules themselves).
// One of the two is set.
struct CommandAction {
  int (*on_module)(Module &module, const Arguments &arguments) = nullptr;
  int (*by_itself)(const Arguments &arguments) = nullptr;
};
inline CommandAction OnModule(int (*run)(Module &module, const Arguments &arguments)) {
  return {run, nullptr};
}
inline CommandAction ByItself(int (*run)(const Arguments &arguments)) { return {nullptr, run}; }

struct Command {
  const char *name;
  const char *usage; // what follows the command in the usage line
  std::string help;
  std::vector<Option> options; // its own, in the order the help lists them
  // What is checked once the whole command line is read, before any module
  // is loaded; may be null. UsageError for what it refuses.
  void (*check)(Arguments &arguments);
  CommandAction action;  // what it does then
  std::string note = ""; // a paragraph the help adds, or empty
  // What the error for a word that no option takes adds after naming it
  // ("; samples reads standard input"), or null for nothing.
  std::string (*stray_word)(const std::string &word) = nullptr;
  // What the command's own arguments take from the whole command line once
  // it is read and checked, with the options of it that shape verdicts;
  // may be null.
  void (*complete)(Arguments &arguments, std::vector<VerdictOption> verdict_options) = nullptr;
  // What the help adds after the options (validate's statuses), or null for
  // nothing.
  std::string (*more_help)() = nullptr;
};

} // namespace orvane

#endif
