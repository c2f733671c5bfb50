#include "validate/validator.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "process/crash_report.h"
#include "process/exit_status.h"
#include "runtime/module.h"
#include "support/file_path.h"
#include "support/output_file.h"
#include "support/quote.h"
#include "validate/journal/step_journal.h"
#include "validate/model/check_status.h"
#include "validate/run/check_lines.h"
#include "validate/run/check_selection.h"
#include "validate/run/run_checks.h"
#include "validate/runners/child_entry.h"

namespace orvane {

namespace {

// " (JUnit <failure>)" for a status JUnit holds in an element, "" for none.
std::string JunitNote(JunitElement element) {
  switch (element) {
  case JunitElement::None: return "";
  case JunitElement::Failure: return " (JUnit <failure>)";
  case JunitElement::Error: return " (JUnit <error>)";
  case JunitElement::Skipped: return " (JUnit <skipped>)";
  }
  return "";
}

// What the run writes, by the option that names each file.
std::vector<std::pair<const char *, const std::string *>> Written(const ValidateRequest &request) {
  return {
      {"--json", &request.json}, {"--junit", &request.junit}, {"--save-failures", &request.save_failures}};
}

// The reports and the failing samples are files apart, and none is the skip
// file the run reads.
void RequireFilesApart(const ValidateRequest &request) {
  auto files = Written(request);
  if (request.skip_from != "-") files.emplace_back("--skip-from", &request.skip_from);
  for (size_t i = 0; i < files.size(); ++i)
    for (size_t j = i + 1; j < files.size(); ++j) {
      const std::string &a = *files[i].second, &b = *files[j].second;
      if (!a.empty() && !b.empty() && SameOutputTarget(a, b))
        throw ValidateSetupError(std::string(files[i].first) + " and " + files[j].first +
                                 " name the same file " + Quote(a));
    }
}

// --list runs no check: it takes none of what only a run has a use for (a
// report to write, failures to leave out, a process to run checks in), so
// that none is taken and silently left undone.
void RequireListable(const ValidateRequest &request) {
  const std::pair<bool, const char *> run_only[] = {{request.failures_only, "--failures-only"},
                                                    {!request.json.empty(), "--json"},
                                                    {!request.junit.empty(), "--junit"},
                                                    {!request.save_failures.empty(), "--save-failures"},
                                                    {request.options.in_process, "--in-process"}};
  for (const auto &[given, option] : run_only)
    if (given) throw ValidateSetupError(std::string("--list runs no check, so it takes no ") + option);
}

// The verdict options as the run takes them: the module's file as it was
// located, whether --module named it or not.
std::vector<VerdictOption> AsRun(const std::vector<VerdictOption> &options, const std::string &module_path) {
  std::vector<VerdictOption> as_run = options;
  for (VerdictOption &option : as_run)
    if (option.role == VerdictOption::Role::Module) option.value = FilePath(module_path).filename().string();
  return as_run;
}

// Checks run in this process report a crash as every other command does,
// naming the check under way and its step.
void ReportCrashesHere(const ValidateRequest &request, const std::string &module_path) {
  InstallCrashReport(request.program);
  SetCrashContext(module_path, request.options.folder, "the validate command");
  SetCrashNote(WriteCheckUnderWay);
}

// Each report, and the failing samples' file, can be written, and writes
// neither the module nor its resources.
void CheckReportTargets(const ValidateRequest &request, const std::string &module_path) {
  for (const auto &[option, path] : Written(request))
    if (!path->empty()) {
      RefuseOutputOntoPlugin(*path, module_path, request.options.folder);
      CheckOutputFile(*path);
    }
}

} // namespace

int Validate(const ValidateRequest &request) {
  RequireFilesApart(request);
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

std::vector<CheckStatusHelp> CheckStatusesHelp() {
  std::vector<CheckStatusHelp> rows;
  for (const StatusRow &row : kStatusRows)
    rows.push_back({std::string(row.prefix) + " " + row.report_name, row.meaning + JunitNote(row.junit)});
  return rows;
}

} // namespace orvane
