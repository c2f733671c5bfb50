// The command line the Windows host starts a check's process with: this
// program again, `validate --run-check ID --result-handle H --result-token -`
// and the run's options, each word quoted as the C runtime reads it back.
#ifndef ORVANE_HOST_VALIDATE_RUNNERS_CHILD_COMMAND_LINE_WINDOWS_H
#define ORVANE_HOST_VALIDATE_RUNNERS_CHILD_COMMAND_LINE_WINDOWS_H

#include <windows.h>

#include <string>
#include <vector>

#include "validate/model/check.h"

namespace orvane {

// What --result-token says when the token comes on standard input.
inline constexpr char kTokenOnStandardInput[] = "-";

// The line that starts executable for check, its answer to go to the
// inherited handle result, with option_words after the check's own; the
// token itself comes on standard input.
std::wstring ChildCommandLine(const std::wstring &executable, const Check &check,
                              const std::vector<std::string> &option_words, HANDLE result);

} // namespace orvane

#endif
