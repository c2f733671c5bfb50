/*
 * Turns a command's declaration into its help text. Each option becomes a row of plain strings,
 * the command's own before the common ones, and the requirement and default are folded into the
 * row's text only when it is printed.
 */
#include "cli/command_help.h"

#include "cli/command_table.h"

namespace orvane {

namespace {

OptionRow HelpRowOf(const Option &option) {
  OptionRow row;
  row.term = option.names;
  // Names are declared without a space, so "-o,--output" is shown as "-o, --output".
  if (const size_t comma = row.term.find(','); comma != std::string::npos) row.term.insert(comma + 1, " ");
  if (!option.value.empty()) row.term += " " + option.value;
  row.help = option.help;
  row.fallback = option.fallback;
  if (option.required) row.required = option.RequiredText();
  return row;
}

std::vector<OptionRow> RowsOf(const Command &command) {
  std::vector<OptionRow> rows;
  // An own option with empty help is left out here, though the parser still takes it.
  for (const Option &option : command.options)
    if (!option.help.empty()) rows.push_back(HelpRowOf(option));
  for (const Option &option : CommonOptions()) rows.push_back(HelpRowOf(option));
  return rows;
}

std::string OptionHelp(const OptionRow &row) {
  std::string text = row.help;
  // Both parts share one pair of brackets, as in "(required; default: 5)"; with neither, the text
  // stays bare.
  if (!row.required.empty() && !row.fallback.empty())
    text += " (" + row.required + "; default: " + row.fallback + ")";
  else if (!row.required.empty())
    text += " (" + row.required + ")";
  else if (!row.fallback.empty())
    text += " (default: " + row.fallback + ")";
  return HelpTable({{row.term, text}});
}

} // namespace

std::vector<OptionRow> HelpRows(const std::string &command) { return RowsOf(KnownCommand(command)); }

std::string HelpNote(const std::string &command) { return KnownCommand(command).note; }

std::string CommandHelp(const Command &command) {
  std::string out = HelpHanging(std::string("Usage: orvane-host ") + command.name, command.usage);
  out += "\n" + HelpParagraph(command.help);
  if (!command.note.empty()) out += "\n" + HelpParagraph(command.note);
  out += "\nOptions:\n";
  for (const OptionRow &row : RowsOf(command)) out += OptionHelp(row);
  // The parser handles --help itself, outside the option tables, so its row is added by hand.
  out += HelpTable({kHelpEntry});
  if (command.more_help) out += "\n" + command.more_help();
  return out;
}

} // namespace orvane
