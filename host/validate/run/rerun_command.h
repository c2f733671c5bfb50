// The command that runs again only the checks of a run that did not pass,
// with the options that shape their verdicts, for the line before the
// summary and the reports.
#ifndef ORVANE_HOST_VALIDATE_RUN_RERUN_COMMAND_H
#define ORVANE_HOST_VALIDATE_RUN_RERUN_COMMAND_H

#include <string>
#include <vector>

#include "support/shell_words.h"
#include "validate/model/verdict_options.h"
#include "validate/run/report.h"

namespace orvane {

// `PROGRAM validate --only IDS` and the options: each that has a value, and
// of those that count only when given, those given; no words when every
// check of the report passed.
ShellCommand RerunCommand(const RunReport &report, const std::string &program,
                          const std::vector<VerdictOption> &options);

// The line before the summary when a check did not pass: the command, or,
// when a word of it cannot be pasted, why none is shown and what to give;
// "" when every check passed.
std::string RerunLine(const RunReport &report);

} // namespace orvane

#endif
