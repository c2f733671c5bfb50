/*
 * Builds the help texts as whole strings and writes them to standard output through Print, whose
 * status each command returns. The main help is put together from the command table and the exit
 * status rows, so an entry added to either appears without a change here. HelpCommand picks
 * between the main help, its own help and that of one command.
 */
#include "cli/help_command.h"

#include <string>
#include <vector>

#include "cli/command_help.h"
#include "cli/command_table.h"
#include "cli/help_text.h"
#include "cli/usage_error.h"
#include "process/exit_status.h"
#include "support/output_file.h"

#ifndef ORVANE_VERSION
#error "ORVANE_VERSION, the project's version, is defined by the build (host/cli/CMakeLists.txt)"
#endif

namespace orvane {

namespace {

// Writes text to standard output; a write that fails says why (OutputError).
int Print(const std::string &text) {
  WriteStandardOutput(text);
  return StatusCode(ExitStatus::Done);
}

std::string MainHelp() {
  std::string out = "Usage: orvane-host COMMAND [OPTIONS]\n"
                    "       orvane-host help [COMMAND]\n"
                    "       orvane-host --version\n\n";
  out += HelpParagraph("Loads a shader plug-in module the way the host application does, and shows what it "
                       "registers and what it returns for samples.");
  out += "\nCommands:\n";
  std::vector<HelpEntry> commands;
  for (const Command *command : Commands()) commands.push_back({command->name, command->help});
  out += HelpTable(commands);
  // kHelpEntry comes first, then the one option that is spelled out here.
  out += "\nOptions:\n" + HelpTable({kHelpEntry, {"--version", "show the version and exit"}});
  out += "\n" + HelpParagraph("A command's options go after it; orvane-host COMMAND --help lists them.");
  out += "\nExit status:\n";
  std::vector<HelpEntry> statuses;
  for (const ExitStatusRow &row : kExitStatusRows)
    statuses.push_back({StatusText(row.status) + " " + row.name, row.meaning});
  return out + HelpTable(statuses);
}

// What help itself takes.
std::string HelpOfHelp() {
  return "Usage: orvane-host help [COMMAND]\n\n" +
         HelpParagraph(
             "Shows the help of COMMAND, as orvane-host COMMAND --help does, or without one the help "
             "of orvane-host.");
}

} // namespace

int HelpCommand(int argc, char **argv) {
  // argv holds the program, "help" and the topic, so "help curve" gives 3 and "help curve info"
  // gives 4, which is refused.
  if (argc > 3) throw UsageError("help takes one command at most");
  // Must come before argv[2] is read: with argc 2 that is the null pointer that ends argv.
  if (argc == 2) return ShowMainHelp();
  const std::string topic = argv[2];
  // Help's own names are answered before KnownCommand looks the topic up among the commands.
  if (topic == "help" || topic == "--help" || topic == "-h") return Print(HelpOfHelp());
  return ShowCommandHelp(KnownCommand(topic));
}

int ShowMainHelp() { return Print(MainHelp()); }

int ShowCommandHelp(const Command &command) { return Print(CommandHelp(command)); }

// ORVANE_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
int ShowVersion() { return Print("orvane-host " ORVANE_VERSION "\n"); }

} // namespace orvane
