// The command that runs again the checks of a run that did not pass, or of
// a stopped run the checks that did not finish, with the options that shape
// their verdicts, for the line before the summary and the reports.
#ifndef ORVANE_HOST_VALIDATE_RUN_RERUN_COMMAND_H
#define ORVANE_HOST_VALIDATE_RUN_RERUN_COMMAND_H

#include <string>
#include <vector>

#include "support/shell_words.h"
#include "validate/model/check.h"
#include "validate/model/verdict_options.h"
#include "validate/run/report.h"

namespace orvane {

// The ids of the report's checks that did not pass, "a,b"; "" when all did.
std::string FailedIds(const RunReport &report);

// The ids of the checks of a run stopped before its end that did not
// finish: the one the stop interrupted, if one was, then those of selected
// (the run's checks, in its order) that never started; "" when none. The
// report's first left_out outcomes are the checks --skip left out.
std::string UnfinishedIds(const RunReport &report, size_t left_out,
                          const std::vector<const Check *> &selected);

// `PROGRAM validate --only IDS` and the options: each that has a value, and
// of those that count only when given, those given; no words for no ids.
ShellCommand RerunCommand(const std::string &ids, const std::string &program,
                          const std::vector<VerdictOption> &options);

// The line before the summary that gives command, the rerun of ids: "validate:
// to PURPOSE: " and the command, or, when a word of it cannot be pasted,
// why none is shown and what to give; "" when command has no words.
std::string RerunLine(const std::string &purpose, const ShellCommand &command, const std::string &ids);

// The purposes of the two reruns: of what failed, and of what a stop left
// unfinished.
inline constexpr const char *kRerunFailed = "run only what failed";
inline constexpr const char *kRerunUnfinished = "run what did not finish";

} // namespace orvane

#endif
