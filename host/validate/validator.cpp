#include "validate/validator.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "process/crash_report.h"
#include "process/exit_status.h"
#include "runtime/module.h"
#include "support/output_file.h"
#include "support/quote.h"
#include "validate/journal/step_journal.h"
#include "validate/run/check_lines.h"
#include "validate/run/check_selection.h"
#include "validate/run/run_checks.h"
#include "validate/runners/child_entry.h"

namespace orvane {

namespace {

// The two reports are two files.
void RequireTwoReports(const ValidateRequest &request) {
  if (!request.json.empty() && !request.junit.empty() && SameOutputTarget(request.json, request.junit))
    throw ValidateSetupError("--json and --junit name the same file " + Quote(request.json));
}

// --list runs no check: it takes none of what only a run has a use for (a
// report to write, failures to leave out, a process to run checks in), so
// that none is taken and silently left undone.
void RequireListable(const ValidateRequest &request) {
  const std::pair<bool, const char *> run_only[] = {{request.failures_only, "--failures-only"},
                                                    {!request.json.empty(), "--json"},
                                                    {!request.junit.empty(), "--junit"},
                                                    {request.options.in_process, "--in-process"}};
  for (const auto &[given, option] : run_only)
    if (given) throw ValidateSetupError(std::string("--list runs no check, so it takes no ") + option);
}

// The verdict options as the run takes them: the module's file as it was
// located, whether --module named it or not.
std::vector<VerdictOption> AsRun(const std::vector<VerdictOption> &options, const std::string &module_path) {
  std::vector<VerdictOption> as_run = options;
  for (VerdictOption &option : as_run)
    if (option.role == VerdictOption::Role::Module)
      option.value = std::filesystem::path(module_path).filename().string();
  return as_run;
}

// Checks run in this process report a crash as every other command does,
// naming the check under way and its step.
void ReportCrashesHere(const ValidateRequest &request, const std::string &module_path) {
  InstallCrashReport(request.program);
  SetCrashContext(module_path, request.options.folder, "the validate command");
  SetCrashNote(WriteCheckUnderWay);
}

// Each report can be written, and writes neither the module nor its
// resources.
void CheckReportTargets(const ValidateRequest &request, const std::string &module_path) {
  for (const std::string *report : {&request.json, &request.junit})
    if (!report->empty()) {
      RefuseOutputOntoPlugin(*report, module_path, request.options.folder);
      CheckOutputFile(*report);
    }
}

} // namespace

int Validate(const ValidateRequest &request) {
  RequireTwoReports(request);
  if (request.list) {
    RequireListable(request);
    ListChecks(request, stdout);
    return StatusCode(ExitStatus::Done);
  }
  if (!request.child.id.empty()) return RunChildCheck(request.child, request.options);
  const CheckOptions &options = request.options;
  const std::string module_path = Module::Locate(options.folder, options.host.module);
  if (options.in_process) ReportCrashesHere(request, module_path);
  CheckReportTargets(request, module_path);
  const CheckLines lines(request);
  const RunSummary summary =
      RunChecks(request, module_path, AsRun(request.verdict_options, module_path), lines);
  // A stopped run ends as a program stopped by SIGINT does.
  if (summary.stopped) return StatusCode(ExitStatus::Stopped);
  return StatusCode(summary.Failing() == 0 ? ExitStatus::Done : ExitStatus::CheckFailed);
}

} // namespace orvane
