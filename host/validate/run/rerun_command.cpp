/*
 * Turns a run's outcomes into a comma-separated list of check ids, and that list into a shell
 * command and the line that shows it. The empty string carries "nothing to rerun" through every
 * step: no ids give a command without words, and that gives no line. The ids come from the report
 * alone, so they are as current as its outcomes.
 */
#include "validate/run/rerun_command.h"

namespace orvane {

namespace {

// ids and id, "a,b" and "c": "a,b,c".
void Append(std::string &ids, const char *id) { ids += (ids.empty() ? "" : ",") + std::string(id); }

} // namespace

std::string FailedIds(const RunReport &report) {
  std::string ids;
  for (const CheckOutcome &outcome : report.outcomes)
    if (RowOf(outcome.result.status).fails_run) Append(ids, outcome.check->id);
  return ids;
}

std::string UnfinishedIds(const RunReport &report, size_t left_out,
                          const std::vector<const Check *> &selected) {
  std::string ids;
  const std::vector<CheckOutcome> &outcomes = report.outcomes;
  if (outcomes.size() > left_out && outcomes.back().result.status == CheckStatus::Interrupted)
    Append(ids, outcomes.back().check->id);
  // Outcomes hold the left-out checks first, then one for each selected check that started, in
  // order. With 1 left out, 3 outcomes and 4 selected, i starts at 2, the third selected check.
  for (size_t i = outcomes.size() - left_out; i < selected.size(); ++i) Append(ids, selected[i]->id);
  return ids;
}

ShellCommand RerunCommand(const std::string &ids, const std::string &program,
                          const std::vector<VerdictOption> &options) {
  ShellCommand command;
  if (ids.empty()) return command;
  command.Add(program, "the program's path").Add("validate").AddOption("--only", ids);
  for (const VerdictOption &option : options) {
    // A flag also needs a value to be repeated, though only its name is added.
    if (!option.value || (option.role == VerdictOption::Role::WhenGiven && !option.given)) continue;
    if (option.kind == VerdictOption::Kind::Flag)
      command.Add(option.name);
    else
      command.AddOption(option.name, *option.value);
  }
  return command;
}

std::string RerunLine(const std::string &purpose, const ShellCommand &command, const std::string &ids) {
  if (command.words().empty()) return "";
  const std::string lead = "validate: to " + purpose + ": ";
  if (command.why().empty()) return lead + command.Text() + "\n";
  return lead + command.WhyNoLine() + "; run validate --only " + ids + " with this run's other options\n";
}

} // namespace orvane
