#include "cli/commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/crash_report.h"
#include "cli/exit_status.h"
#include "cli/output_targets.h"
#include "cli/standard_descriptors.h"
#include "cli/terminal.h"
#include "cli/usage_error.h"
#include "runtime/module.h"
#include "support/output_file.h"
#include "support/quote.h"
#include "validate/isolation.h"
#include "validate/step_journal.h"
#include "validate/validator.h"

namespace orvane {

int ValidateCommand(const Arguments &arguments) {
  const ValidateArguments &validate = arguments.validate;
  ValidateRequest request = validate.request;
  ValidateOptions &options = request.options;
  options.folder = arguments.folder;
  options.host = arguments.host;
  if (!request.json.empty() && !request.junit.empty() && SameOutputTarget(request.json, request.junit))
    throw UsageError("--json and --junit name the same file " + Quote(request.json));
  if (validate.list) {
    try {
      ListChecks(request, stdout);
    } catch (const ValidateSetupError &error) {
      throw UsageError(error.what());
    }
    return StatusCode(ExitStatus::Done);
  }
  if (!validate.run_check.empty()) {
    const Check *check = FindCheck(validate.run_check);
    if (check == nullptr) throw UsageError("--run-check: no check is called " + Quote(validate.run_check));
    if (!validate.result_handle || !validate.result_token)
      throw UsageError("--run-check needs --result-handle and --result-token");
    return RunCheckInChild(*check, options, *validate.result_handle, *validate.result_token);
  }
  const std::string &folder = arguments.folder;
  const HostOptions &host = arguments.host;
  const std::string module_path = Module::Locate(folder, host.module);
  // The run records, and the command that runs what failed gives again, the
  // module it found, and the Windows host starts a check's process with the
  // same options.
  request.program = arguments.program;
  Arguments located = arguments;
  located.host.module = std::filesystem::path(module_path).filename().string();
  request.verdict_options = VerdictOptions(located);
  // Checks run here report a crash as every other command does, naming the
  // check and its step.
  if (options.in_process) {
    InstallCrashReport(arguments.program);
    SetCrashContext(module_path, folder, "the validate command");
    SetCrashNote(WriteCheckUnderWay);
  }
  for (const std::string *report : {&request.json, &request.junit})
    if (!report->empty()) {
      RefuseOutputOntoPlugin(*report, module_path, folder);
      CheckOutputFile(*report);
    }
  // A report on standard output has it to itself; the check lines go to
  // standard error then.
  const bool report_on_stdout = IsStandardOutput(request.json) || IsStandardOutput(request.junit);
  const int lines_descriptor = report_on_stdout ? 2 : 1; // where the check lines go
#ifndef _WIN32
  // Colour where a terminal shows the lines and the user has not turned it
  // off (NO_COLOR set and not empty); the Windows console would need its
  // escapes switched on first.
  const char *no_colour = std::getenv("NO_COLOR");
  request.colour = OnTerminal(lines_descriptor) && (no_colour == nullptr || *no_colour == '\0');
#endif
  // The lines' descriptor closed by whoever started the host (standard
  // output, or standard error when a report has standard output): the lines
  // go nowhere, and the reports and the exit status carry the verdict.
  std::FILE *lines = report_on_stdout ? stderr : stdout;
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> nowhere(nullptr, std::fclose);
  if (StandardDescriptorWasClosed(lines_descriptor)) {
    nowhere.reset(std::fopen("/dev/null", "w"));
    if (nowhere == nullptr) throw OutputError("cannot open /dev/null for the check lines");
    lines = nowhere.get();
  }
  // The check under way is shown where the lines reach a terminal; not
  // in this process's own runs, whose module prints onto the same terminal
  // and whose crash line would follow a status line half way along a row.
  request.progress = !options.in_process && OnTerminal(lines_descriptor);
  try {
    const ValidateSummary summary = Validate(request, lines);
    // A stopped run ends as a program stopped by SIGINT does.
    if (summary.stopped) return StatusCode(ExitStatus::Stopped);
    return StatusCode(summary.Failing() == 0 ? ExitStatus::Done : ExitStatus::CheckFailed);
  } catch (const ValidateSetupError &error) {
    throw UsageError(error.what());
  }
}

} // namespace orvane
