#include "validate/validator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "support/format.h"
#include "support/nearest_name.h"
#include "support/numbers.h"
#include "support/output_file.h"
#include "support/quote.h"
#include "support/shell_words.h"
#include "support/splitmix.h"
#include "validate/failures_only.h"
#include "validate/isolation.h"
#include "validate/progress_line.h"
#include "validate/report.h"
#include "validate/shading_checks.h"

namespace orvane {

const std::vector<CheckSpec> &AllChecks() {
  static const std::vector<CheckSpec> checks = [] {
    std::vector<CheckSpec> all = LifecycleChecks();
    all.insert(all.end(), FresnelChecks().begin(), FresnelChecks().end());
    all.insert(all.end(), ShadingChecks().begin(), ShadingChecks().end());
    return all;
  }();
  return checks;
}

const CheckSpec *FindCheck(const std::string &id) {
  for (const CheckSpec &check : AllChecks())
    if (id == check.id) return &check;
  return nullptr;
}

namespace {

// The most of a check's message the lines and reports show.
constexpr size_t kReportedMessageCharacters = 1024;

// An unknown id is answered with the one id it is close to, if there is
// one, and else pointed to the list.
void RequireKnown(const std::vector<std::string> &ids, const char *option) {
  for (const std::string &id : ids)
    if (FindCheck(id) == nullptr) {
      std::vector<std::string> known;
      for (const CheckSpec &check : AllChecks()) known.push_back(check.id);
      const std::string nearest = DidYouMean(id, known);
      throw ValidateSetupError(std::string(option) + ": no check is called " + Quote(id) +
                               (nearest.empty() ? " (see --list)" : nearest));
    }
}

bool Contains(const std::vector<std::string> &ids, const char *id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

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

// A check run in this process, whose steps a crash report names.
IsolatedResult RunHere(const CheckSpec &check, const ValidateOptions &options) {
  struct Noted {
    explicit Noted(const char *id) { NoteStepsForCrash(id); }
    ~Noted() { NoteStepsForCrash(nullptr); }
  } noted(check.id);
  return IsolatedResult{RunCheck(check, options), ""};
}

// One check's result: run in this process or apart. A check that finds the
// module unavailable after an earlier one found it so is skipped pointing
// to that one, so that one fault is one failure; a check that can run
// without what is missing still runs.
IsolatedResult RunOne(const CheckSpec &check, const ValidateOptions &options,
                      const std::string &unavailable_since) {
  IsolatedResult isolated = options.in_process ? RunHere(check, options) : RunIsolated(check, options);
  if (isolated.result.module_unavailable && !unavailable_since.empty())
    isolated.result = CheckResult{
        CheckStatus::Skipped,
        "needs a module that loads, starts and registers its shader (see " + unavailable_since + ")", true};
  return isolated;
}

// A check's line: its verdict and id first, so that what the line says can
// be run again or left out with --only and --skip; then its title, its
// message, and its duration last.
std::string CheckLine(const CheckSpec &check, const CheckResult &result, double seconds, bool colour) {
  const std::string message = result.message.empty() ? "" : ": " + result.message;
  const StatusRow &row = RowOf(result.status);
  const std::string prefix =
      colour ? std::string(row.colour) + row.prefix + kPlainColour : std::string(row.prefix);
  return prefix + " " + check.id + ": " + check.title + message + Formatted(" (%.2f s)\n", seconds);
}

// The command that runs again only the checks that did not pass, with what
// else decides their verdicts (the options that shape them); no words when
// every check passed.
ShellCommand RerunCommand(const RunReport &report, const ValidateRequest &request) {
  std::string ids;
  for (const CheckOutcome &outcome : report.outcomes)
    if (RowOf(outcome.result.status).fails_run)
      ids += (ids.empty() ? "" : ",") + std::string(outcome.check->id);
  ShellCommand command;
  if (ids.empty()) return command;
  command.Add(request.program, "the program's path").Add("validate").AddOption("--only", ids);
  for (const VerdictOption &option : request.verdict_options) {
    if (!option.value || (option.role == VerdictOption::Role::WhenGiven && !option.given)) continue;
    if (option.kind == VerdictOption::Kind::Flag)
      command.Add(option.name);
    else
      command.AddOption(option.name, *option.value);
  }
  return command;
}

// The line before the summary when a check did not pass: the command, or,
// when a word of it cannot be pasted, why none is shown and what to give.
std::string RerunLine(const ShellCommand &command) {
  if (command.words().empty()) return "";
  const std::string lead = "validate: to run only what failed: ";
  if (command.why().empty()) return lead + command.Text() + "\n";
  // The words are the program, "validate", "--only" and the ids.
  return lead + "no command line can be shown, since " + command.why() + "; run validate --only " +
         command.words()[3] + " with this run's other options\n";
}

// How many checks, as the summary counts them: "the 1 check", "all 3 checks".
std::string AllOf(int count) {
  return count == 1 ? "the 1 check" : "all " + std::to_string(count) + " checks";
}
std::string OfChecks(int part, int count) {
  return count == 1 ? "the 1 check" : std::to_string(part) + " of " + std::to_string(count) + " checks";
}

// Whether a check's id is chosen by --only and --skip.
bool Chosen(const ValidateRequest &request, const CheckSpec &check) {
  return (request.only.empty() || Contains(request.only, check.id)) && !Contains(request.skip, check.id);
}

// Counts a check in the summary: a pass, a skip, or a status that fails the
// run (a host error among those apart, since it is no verdict on the module).
void Count(ValidateSummary &summary, CheckStatus status) {
  ++summary.total;
  if (status == CheckStatus::Passed) ++summary.passed;
  if (status == CheckStatus::Skipped) ++summary.skipped;
  if (RowOf(status).fails_run) ++summary.failed;
  if (status == CheckStatus::HostError) ++summary.host_errors;
}

// The last line of a run that finished: every check passed or was skipped,
// or how many failed and how many the host could not run.
std::string SummaryLine(const ValidateSummary &summary, const ValidateOptions &options) {
  const std::string at = Formatted(" at strictness %d (seed %llu)\n", options.strictness,
                                   static_cast<unsigned long long>(options.seed));
  if (summary.failed == 0) {
    const std::string skipped =
        summary.skipped > 0 ? ", " + std::to_string(summary.skipped) + " skipped," : "";
    return "validate: " + AllOf(summary.passed) + " passed" + skipped + at;
  }
  const int module_failures = summary.failed - summary.host_errors;
  const std::string not_run = std::string(" could not be run (") + RowOf(CheckStatus::HostError).words + ")";
  if (summary.host_errors == 0)
    return "validate: " + OfChecks(module_failures, summary.total) + " failed" + at;
  if (module_failures == 0) return "validate: " + OfChecks(summary.host_errors, summary.total) + not_run + at;
  return "validate: " + OfChecks(module_failures, summary.total) + " failed, " +
         std::to_string(summary.host_errors) + not_run + at;
}

} // namespace

std::vector<const CheckSpec *> SelectChecks(const ValidateRequest &request) {
  RequireKnown(request.only, "--only");
  RequireKnown(request.skip, "--skip");
  std::vector<const CheckSpec *> selected;
  for (const CheckSpec &check : AllChecks()) {
    const bool in_strictness = !request.only.empty() || check.level <= request.options.strictness;
    if (in_strictness && Chosen(request, check)) selected.push_back(&check);
  }
  if (selected.empty()) throw ValidateSetupError("the selection leaves no check to run");
  if (request.options.strictness >= 10) {
    SplitMix64 random{request.options.seed};
    for (size_t i = selected.size() - 1; i > 0; --i) std::swap(selected[i], selected[random.Below(i + 1)]);
  }
  return selected;
}

void ListChecks(const ValidateRequest &request, std::FILE *out) {
  // What a run with the same options runs, in its order.
  for (const CheckSpec *check : SelectChecks(request))
    std::fprintf(out, "%-22s %2d  %s\n", check->id, check->level, check->title);
}

ValidateSummary Validate(const ValidateRequest &request, std::FILE *out) {
  const std::vector<const CheckSpec *> checks = SelectChecks(request);
  RunReport report;
  report.options = &request.verdict_options;
  try {
    report.module = Module::Locate(request.options.folder, request.options.host.module);
  } catch (const HostError &error) {
    throw ValidateSetupError(error.what());
  }
  // As every command refuses it: a module of another platform is no failure
  // of its checks.
  Module::RequireThisPlatform(report.module);
  CatchInterruptions();
  WriteReports(request, report); // marked incomplete until the end
  ValidateSummary summary;
  std::string unavailable_since; // the check that found the module unavailable
  ProgressLine progress(out, request.progress);
  for (const CheckSpec *check : checks) {
    progress.Show(*check, report.outcomes.size() + 1, checks.size());
    const auto start = std::chrono::steady_clock::now();
    const IsolatedResult isolated = RunOne(*check, request.options, unavailable_since);
    if (isolated.result.module_unavailable && unavailable_since.empty()) unavailable_since = check->id;
    CheckResult result = isolated.result;
    // The message comes from a process the module ran in: it reaches the
    // line and the reports escaped, and no longer than a report keeps.
    result.message = Escaped(Cut(result.message, kReportedMessageCharacters));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.outcomes.push_back(CheckOutcome{check, result, seconds});
    report.rerun = RerunCommand(report, request);
    Count(summary, result.status);
    progress.Clear();
    if (CheckLinePrinted(result.status, request.failures_only)) {
      std::fputs(CheckLine(*check, result, seconds, request.colour).c_str(), out);
      // What the module printed meanwhile, after the line and apart from it.
      std::fputs(isolated.output.c_str(), out);
      std::fflush(out);
    }
    // The reports hold every check so far, so that a run that is stopped,
    // or dies, keeps what it learnt.
    WriteReports(request, report);
    if (ValidatorInterrupted()) break;
  }
  std::fputs(SkippedCountLine(summary.skipped, request.failures_only).c_str(), out);
  const unsigned long long seed = request.options.seed;
  if (ValidatorInterrupted()) {
    // The check under way when the run was stopped, if one was, and how
    // many had finished before it.
    const bool during =
        !report.outcomes.empty() && report.outcomes.back().result.status == CheckStatus::Interrupted;
    const size_t finished = report.outcomes.size() - (during ? 1 : 0);
    if (during)
      std::fprintf(out, "validate: stopped during %s, after %zu of %zu checks had finished (seed %llu)\n",
                   report.outcomes.back().check->id, finished, checks.size(), seed);
    else
      std::fprintf(out, "validate: stopped after %zu of %zu checks (seed %llu)\n", finished, checks.size(),
                   seed);
    Flush(out);
    summary.stopped = true;
    return summary;
  }
  std::fputs(RerunLine(report.rerun).c_str(), out);
  std::fputs(SummaryLine(summary, request.options).c_str(), out);
  Flush(out);
  report.complete = true;
  WriteReports(request, report);
  return summary;
}

} // namespace orvane
