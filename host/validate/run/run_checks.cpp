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
#include "validate/run/failures_file.h"
#include "validate/run/failures_only.h"
#include "validate/run/plugin_presence.h"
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

// Which of the reports a write reaches: the files, rewritten after every
// check, or what is written in place (standard output, a FIFO, a device),
// once, whole, at the end, a stopped run's too.
enum class ReportTargets { Files, InPlace };

template <typename Format>
void WriteReport(const std::string &path, const RunReport &report, ReportTargets targets, Format format) {
  if (path.empty() || WrittenInPlace(path) != (targets == ReportTargets::InPlace)) return;
  WriteOutputFile(path, format(report));
}

// The reports, and the failing samples' file, which is written as they are.
void WriteReports(const ValidateRequest &request, const RunReport &report,
                  ReportTargets targets = ReportTargets::Files) {
  WriteReport(request.json, report, targets, JsonReport);
  WriteReport(request.junit, report, targets, JunitReport);
  WriteReport(request.save_failures, report, targets, [&request](const RunReport &run) {
    return FailuresFile(run, request.options.strictness, request.options.seed);
  });
}

// The reports' last write, at the end of the run: the files, then what is
// written in place, where a write may wait for good (a FIFO no reader
// opens); from then on a second stop request ends the validator, every file
// written.
void WriteLastReports(const ValidateRequest &request, const RunReport &report) {
  WriteReports(request, report);
  SecondStopEnds();
  WriteReports(request, report, ReportTargets::InPlace);
}

// The lines reach out as they are written; a run whose lines cannot be
// written stops.
void Flush(std::FILE *out) {
  if (std::fflush(out) != 0 || std::ferror(out))
    throw OutputError("cannot write the check lines: " + std::string(std::strerror(errno)));
}

// What ends a coloured prefix.
constexpr const char *kPlainColour = "\033[0m";

// What the run's earlier checks found that a later one meets too: the check
// that found the module unavailable, and the one that found the plug-in, or
// a part of it, gone, with what is gone.
struct EarlierFindings {
  std::string unavailable_since;
  std::string gone_since, gone;
};

// One check's result, as runner runs it. A check that finds the module
// unavailable after an earlier one found it so is skipped pointing to that
// one, so that one fault is one failure; a check that can run without what
// is missing still runs. A check that fails once the plug-in is gone is the
// host's error, and every check after it is skipped, pointing to it.
CheckRun RunOne(CheckRunner &runner, const Check &check, const CheckOptions &options,
                const PluginPresence &plugin, EarlierFindings &found) {
  if (!found.gone_since.empty())
    return {CheckResult{CheckStatus::Skipped, "not run: " + found.gone + " (see " + found.gone_since + ")"},
            {}};
  CheckRun run = runner.Run(check, options);
  if (run.result.status == CheckStatus::Failed) {
    found.gone = plugin.Gone();
    if (!found.gone.empty()) {
      found.gone_since = check.id;
      run.result = HostFailure(found.gone + ", moved or removed during the run");
      return run;
    }
  }
  if (run.result.module_unavailable) {
    if (found.unavailable_since.empty())
      found.unavailable_since = check.id;
    else
      run.result = CheckResult{CheckStatus::Skipped,
                               "needs a module that loads, starts and registers its shader (see " +
                                   found.unavailable_since + ")",
                               true};
  }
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
// one was, and how many of those selected to run had finished before it
// (the report's outcomes after the left_out first).
std::string StoppedLine(const RunReport &report, size_t left_out, size_t selected, unsigned long long seed) {
  const bool during =
      report.outcomes.size() > left_out && report.outcomes.back().result.status == CheckStatus::Interrupted;
  const size_t finished = report.outcomes.size() - left_out - (during ? 1 : 0);
  if (during)
    return Formatted("validate: stopped during %s, after %zu of %zu checks had finished (seed %llu)\n",
                     report.outcomes.back().check->id, finished, selected, seed);
  return Formatted("validate: stopped after %zu of %zu checks (seed %llu)\n", finished, selected, seed);
}

// The checks the selection leaves out with a reason, before any runs: a SKIP
// line each, "left out by --skip: " and the reason, counted and kept for the
// reports as checks that took no time.
void ShowLeftOut(const std::vector<LeftOut> &left_out, const ValidateRequest &request,
                 const CheckLines &lines, RunReport &report, RunSummary &summary) {
  for (const LeftOut &left : left_out) {
    // The reason is the user's own text, shown as a module's is.
    const CheckResult result{CheckStatus::Skipped,
                             Escaped(Cut("left out by --skip: " + left.reason, kReportedMessageCharacters))};
    report.outcomes.push_back(CheckOutcome{left.check, result, 0.0});
    summary.Count(result.status);
    if (CheckLinePrinted(result.status, request.failures_only))
      ShowCheck(lines.file(), CheckLine(*left.check, result, "", 0.0, lines.colour()), PrintedOutput());
  }
}

} // namespace

RunSummary RunChecks(const ValidateRequest &request, const std::string &module_path,
                     const std::vector<VerdictOption> &verdict_options, const CheckLines &lines) {
  const Selection selection = SelectChecks(request);
  const std::vector<const Check *> &checks = selection.run;
  const std::unique_ptr<CheckRunner> runner = NewRunner(request.options, verdict_options);
  std::FILE *const out = lines.file();
  RunReport report;
  report.options = &verdict_options;
  report.module = module_path;
  // As every command refuses it: a module of another platform is no failure
  // of its checks.
  Module::RequireThisPlatform(report.module);
  CatchInterruptions(request.options.in_process);
  RunSummary summary;
  ShowLeftOut(selection.left_out, request, lines, report, summary);
  WriteReports(request, report); // marked incomplete until the end
  EarlierFindings found;
  const PluginPresence plugin(request.options.folder, module_path);
  bool timeout_noted = false;
  ProgressLine progress(out, lines.progress());
  size_t number = 0;
  for (const Check *check : checks) {
    progress.Show(*check, ++number, checks.size());
    const auto start = std::chrono::steady_clock::now();
    const auto stopped_before = TimeStopped();
    const CheckRun run = RunOne(*runner, *check, request.options, plugin, found);
    CheckResult result = run.result;
    // The message comes from a process the module ran in: it reaches the
    // line and the reports escaped, and no longer than a report keeps; so
    // does what the failing samples' file says of each.
    result.message = Escaped(Cut(result.message, kReportedMessageCharacters));
    for (FailingSample &sample : result.failing.kept)
      sample.why = Escaped(Cut(sample.why, kReportedMessageCharacters));
    // The time the check ran, without any the validator stood still.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start -
                                                         (TimeStopped() - stopped_before))
                               .count();
    report.outcomes.push_back(CheckOutcome{check, result, seconds});
    report.rerun = RerunCommand(FailedIds(report), request.program, verdict_options);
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
    // The command that runs what the stop left unfinished, in the lines and
    // in the reports, which stay marked incomplete.
    const std::string unfinished = UnfinishedIds(report, selection.left_out.size(), checks);
    report.rerun = RerunCommand(unfinished, request.program, verdict_options);
    std::fputs(RerunLine(kRerunUnfinished, report.rerun, unfinished).c_str(), out);
    std::fputs(StoppedLine(report, selection.left_out.size(), checks.size(), seed).c_str(), out);
    Flush(out);
    WriteLastReports(request, report);
    summary.stopped = true;
    return summary;
  }
  std::fputs(RerunLine(kRerunFailed, report.rerun, FailedIds(report)).c_str(), out);
  std::fputs(SummaryLine(summary, request.options.strictness, seed).c_str(), out);
  Flush(out);
  report.complete = true;
  WriteLastReports(request, report);
  return summary;
}

} // namespace orvane
