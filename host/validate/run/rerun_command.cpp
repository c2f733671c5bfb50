#include "validate/run/rerun_command.h"

namespace orvane {

namespace {

// The ids of the report's checks that did not pass, "a,b"; "" when all did.
std::string FailedIds(const RunReport &report) {
  std::string ids;
  for (const CheckOutcome &outcome : report.outcomes)
    if (RowOf(outcome.result.status).fails_run)
      ids += (ids.empty() ? "" : ",") + std::string(outcome.check->id);
  return ids;
}

} // namespace

ShellCommand RerunCommand(const RunReport &report, const std::string &program,
                          const std::vector<VerdictOption> &options) {
  ShellCommand command;
  const std::string ids = FailedIds(report);
  if (ids.empty()) return command;
  command.Add(program, "the program's path").Add("validate").AddOption("--only", ids);
  for (const VerdictOption &option : options) {
    if (!option.value || (option.role == VerdictOption::Role::WhenGiven && !option.given)) continue;
    if (option.kind == VerdictOption::Kind::Flag)
      command.Add(option.name);
    else
      command.AddOption(option.name, *option.value);
  }
  return command;
}

std::string RerunLine(const RunReport &report) {
  const ShellCommand &command = report.rerun;
  if (command.words().empty()) return "";
  const std::string lead = "validate: to run only what failed: ";
  if (command.why().empty()) return lead + command.Text() + "\n";
  return lead + command.WhyNoLine() + "; run validate --only " + FailedIds(report) +
         " with this run's other options\n";
}

} // namespace orvane
