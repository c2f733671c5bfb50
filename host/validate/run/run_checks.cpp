#include "validate/run/run_checks.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runtime/module.h"
#include "support/format.h"
#include "support/output_file.h"
#include "support/quote.h"
#include "validate/run/check_selection.h"
#include "validate/run/failures_only.h"
#include "validate/run/printed_lines.h"
#include "validate/run/progress_line.h"
#include "validate/run/report.h"
#include "validate/run/rerun_command.h"
#include "validate/runners/check_runner.h"
#include "validate/stop/stop_requests.h"

namespace orvane {

namespace {

// The most of a check's message the lines and reports show.
constexpr size_t kReportedMessageCharacters = 1024;

// A report on standard output, or on anything else written in place, is
// written once, whole, at the end.
void WriteReport(const std::string &path, const RunReport &report, std::string (*format)(const RunReport &)) {
  if (path.empty() || (!report.complete && WrittenInPlace(path))) return;
  WriteOutputFile(path, format(report));
}

void WriteReports(const ValidateRequest &request, const RunReport &report) {
  WriteReport(request.json, report, JsonReport);
  WriteReport(request.junit, report, JunitReport);
}

// The lines reach out as they are written; a run whose lines cannot be
// written stops.
void Flush(std::FILE *out) {
  if (std::fflush(out) != 0 || std::ferror(out))
    throw OutputError("cannot write the check lines: " + std::string(std::strerror(errno)));
}

// What ends a coloured prefix.
constexpr const char *kPlainColour = "\033[0m";

// One check's result, as runner runs it. A check that finds the module
// unavailable after an earlier one found it so is skipped pointing to that
// one, so that one fault is one failure; a check that can run without what
// is missing still runs.
CheckRun RunOne(CheckRunner &runner, const Check &check, const CheckOptions &options,
                const std::string &unavailable_since) {
  CheckRun run = runner.Run(check, options);
  if (run.result.module_unavailable && !unavailable_since.empty())
    run.result = CheckResult{
        CheckStatus::Skipped,
        "needs a module that loads, starts and registers its shader (see " + unavailable_since + ")", true};
  return run;
}

// A check's line: its verdict and id first, so that what the line says can
// be run again or left out with --only and --skip; then its title, its
// message with what note adds to it, and its duration last.
std::string CheckLine(const Check &check, const CheckResult &result, const char *note, double seconds,
                      bool colour) {
  const std::string message = result.message.empty() ? "" : ": " + result.message + note;
  const StatusRow &row = RowOf(result.status);
  const std::string prefix =
      colour ? std::string(row.colour) + row.prefix + kPlainColour : std::string(row.prefix);
  return prefix + " " + check.id + ": " + check.title + message + Formatted(" (%.2f s)\n", seconds);
}

// What the line of the first check of a run that timed out adds to its
// message: the option that sets the time a check had. Nothing for any other
// check, nor in the reports, whose messages keep to what the check found.
const char *TimeoutNote(const CheckResult &result, bool &noted) {
  if (result.status != CheckStatus::TimedOut || noted) return "";
  noted = true;
  return " (--timeout sets how long a check may take)";
}

// The check's line, where the run prints it, and what the module printed
// meanwhile, after the line and apart from it.
void ShowCheck(std::FILE *out, const std::string &line, const PrintedOutput &printed) {
  std::fputs(line.c_str(), out);
  std::fputs(PrintedLines(printed).c_str(), out);
  Flush(out);
}

// The line of a run that was stopped: the check under way when it was, if
// one was, and how many of those selected had finished before it.
std::string StoppedLine(const RunReport &report, size_t selected, unsigned long long seed) {
  const bool during =
      !report.outcomes.empty() && report.outcomes.back().result.status == CheckStatus::Interrupted;
  const size_t finished = report.outcomes.size() - (during ? 1 : 0);
  if (during)
    return Formatted("validate: stopped during %s, after %zu of %zu checks had finished (seed %llu)\n",
                     report.outcomes.back().check->id, finished, selected, seed);
  return Formatted("validate: stopped after %zu of %zu checks (seed %llu)\n", finished, selected, seed);
}

} // namespace

RunSummary RunChecks(const ValidateRequest &request, const std::string &module_path,
                     const std::vector<VerdictOption> &verdict_options, const CheckLines &lines) {
  const std::vector<const Check *> checks = SelectChecks(request);
  const std::unique_ptr<CheckRunner> runner = NewRunner(request.options, verdict_options);
  std::FILE *const out = lines.file();
  RunReport report;
  report.options = &verdict_options;
  report.module = module_path;
  // As every command refuses it: a module of another platform is no failure
  // of its checks.
  Module::RequireThisPlatform(report.module);
  CatchInterruptions(request.options.in_process);
  WriteReports(request, report); // marked incomplete until the end
  RunSummary summary;
  std::string unavailable_since; // the check that found the module unavailable
  bool timeout_noted = false;
  ProgressLine progress(out, lines.progress());
  for (const Check *check : checks) {
    progress.Show(*check, report.outcomes.size() + 1, checks.size());
    const auto start = std::chrono::steady_clock::now();
    const CheckRun run = RunOne(*runner, *check, request.options, unavailable_since);
    if (run.result.module_unavailable && unavailable_since.empty()) unavailable_since = check->id;
    CheckResult result = run.result;
    // The message comes from a process the module ran in: it reaches the
    // line and the reports escaped, and no longer than a report keeps.
    result.message = Escaped(Cut(result.message, kReportedMessageCharacters));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.outcomes.push_back(CheckOutcome{check, result, seconds});
    report.rerun = RerunCommand(report, request.program, verdict_options);
    summary.Count(result.status);
    progress.Clear();
    if (CheckLinePrinted(result.status, request.failures_only))
      ShowCheck(out, CheckLine(*check, result, TimeoutNote(result, timeout_noted), seconds, lines.colour()),
                run.printed);
    // The reports hold every check so far, so that a run that is stopped,
    // or dies, keeps what it learnt.
    WriteReports(request, report);
    if (ValidatorInterrupted()) break;
  }
  const bool stopped = ValidatorInterrupted();
  // The lines after the checks' start their row, whatever Ctrl-C echoed.
  if (stopped) progress.EraseEcho();
  std::fputs(SkippedCountLine(summary.CountOf(CheckStatus::Skipped), request.failures_only).c_str(), out);
  const unsigned long long seed = request.options.seed;
  if (stopped) {
    std::fputs(StoppedLine(report, checks.size(), seed).c_str(), out);
    Flush(out);
    summary.stopped = true;
    return summary;
  }
  std::fputs(RerunLine(report).c_str(), out);
  std::fputs(SummaryLine(summary, request.options.strictness, seed).c_str(), out);
  Flush(out);
  report.complete = true;
  WriteReports(request, report);
  return summary;
}

} // namespace orvane
