#include "validate/validator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "support/format.h"
#include "support/output_file.h"
#include "support/quote.h"
#include "support/splitmix.h"
#include "validate/isolation.h"
#include "validate/report.h"

namespace orvane {

const std::vector<CheckSpec> &AllChecks() {
  static const std::vector<CheckSpec> checks = [] {
    std::vector<CheckSpec> all = LifecycleChecks();
    all.insert(all.end(), FresnelChecks().begin(), FresnelChecks().end());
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
constexpr size_t kReportedMessageBytes = 1024;

void RequireKnown(const std::vector<std::string> &ids, const char *option) {
  for (const std::string &id : ids)
    if (FindCheck(id) == nullptr)
      throw ValidateSetupError(std::string(option) + ": no check is called '" + id + "' (see --list)");
}

bool Contains(const std::vector<std::string> &ids, const char *id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A report on standard output is written once, whole, at the end.
void WriteReport(const std::string &path, const RunReport &report, std::string (*format)(const RunReport &)) {
  if (path.empty() || (path == kStandardOutputPath && !report.complete)) return;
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

// One check's result: skipped when an earlier check found the module
// unavailable (every later one would fail the same way), else run in this
// process or apart.
IsolatedResult RunOne(const CheckSpec &check, const ValidateOptions &options,
                      const std::string &unavailable_since) {
  if (!unavailable_since.empty())
    return {CheckResult{CheckStatus::Skipped,
                        "needs a module that loads and starts (see " + unavailable_since + ")"},
            ""};
  if (options.in_process) return {RunCheck(check, options), ""};
  return RunIsolated(check, options);
}

// A check's line: its verdict and id first, so that what the line says can
// be run again or left out with --only and --skip; then its title, its
// message, and its duration last.
std::string CheckLine(const CheckSpec &check, const CheckResult &result, double seconds) {
  const std::string message = result.message.empty() ? "" : ": " + result.message;
  return std::string(RowOf(result.status).prefix) + " " + check.id + ": " + check.title + message +
         Formatted(" (%.2f s)\n", seconds);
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
    return "validate: all " + std::to_string(summary.passed) + " checks passed" + skipped + at;
  }
  const int module_failures = summary.failed - summary.host_errors;
  const std::string of = " of " + std::to_string(summary.total) + " checks";
  const std::string not_run = std::string(" could not be run (") + RowOf(CheckStatus::HostError).words + ")";
  if (summary.host_errors == 0) return "validate: " + std::to_string(module_failures) + of + " failed" + at;
  if (module_failures == 0) return "validate: " + std::to_string(summary.host_errors) + of + not_run + at;
  return "validate: " + std::to_string(module_failures) + of + " failed, " +
         std::to_string(summary.host_errors) + not_run + at;
}

} // namespace

std::vector<const CheckSpec *> SelectChecks(const ValidateRequest &request) {
  RequireKnown(request.only, "--only");
  RequireKnown(request.skip, "--skip");
  std::vector<const CheckSpec *> selected;
  for (const CheckSpec &check : AllChecks()) {
    const bool chosen =
        request.only.empty() ? check.level <= request.options.strictness : Contains(request.only, check.id);
    if (chosen && !Contains(request.skip, check.id)) selected.push_back(&check);
  }
  if (selected.empty()) throw ValidateSetupError("the selection leaves no check to run");
  if (request.options.strictness >= 10) {
    SplitMix64 random{request.options.seed};
    for (size_t i = selected.size() - 1; i > 0; --i) std::swap(selected[i], selected[random.Below(i + 1)]);
  }
  return selected;
}

void ListChecks(std::FILE *out) {
  for (const CheckSpec &check : AllChecks())
    std::fprintf(out, "%-22s %2d  %s\n", check.id, check.level, check.title);
}

ValidateSummary Validate(const ValidateRequest &request, std::FILE *out) {
  const std::vector<const CheckSpec *> checks = SelectChecks(request);
  RunReport report;
  report.options = &request.options;
  try {
    report.module = Module::Locate(request.options.folder, request.options.host.module);
  } catch (const HostError &error) {
    throw ValidateSetupError(error.what());
  }
  CatchInterruptions();
  WriteReports(request, report); // marked incomplete until the end
  ValidateSummary summary;
  std::string unavailable_since; // the check that found the module unavailable
  for (const CheckSpec *check : checks) {
    const auto start = std::chrono::steady_clock::now();
    const IsolatedResult isolated = RunOne(*check, request.options, unavailable_since);
    if (isolated.result.module_unavailable && unavailable_since.empty()) unavailable_since = check->id;
    CheckResult result = isolated.result;
    // The message comes from a process the module ran in: it reaches the
    // line and the reports escaped, and no longer than a report keeps.
    result.message = CutAt(Escaped(result.message), kReportedMessageBytes);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.outcomes.push_back(CheckOutcome{check, result, seconds});
    Count(summary, result.status);
    std::fputs(CheckLine(*check, result, seconds).c_str(), out);
    // What the module printed meanwhile, after the line and apart from it.
    std::fputs(isolated.output.c_str(), out);
    std::fflush(out);
    // The reports hold every check so far, so that a run that is stopped,
    // or dies, keeps what it learnt.
    WriteReports(request, report);
    if (ValidatorInterrupted()) break;
  }
  if (ValidatorInterrupted()) {
    std::fprintf(out, "validate: stopped after %zu of %zu checks (seed %llu)\n", report.outcomes.size(),
                 checks.size(), static_cast<unsigned long long>(request.options.seed));
    Flush(out);
    summary.stopped = true;
    return summary;
  }
  std::fputs(SummaryLine(summary, request.options).c_str(), out);
  Flush(out);
  report.complete = true;
  WriteReports(request, report);
  return summary;
}

} // namespace orvane
