// How orvane-host ends: every exit status a command can end with, each in
// one row with the name the help and README give it and what it means. The
// help's list is made from these rows, and README's table is held to them.
#ifndef ORVANE_HOST_PROCESS_EXIT_STATUS_H
#define ORVANE_HOST_PROCESS_EXIT_STATUS_H

#include <string>

namespace orvane {

// The exit statuses, by what they say; the numbers are those a shell sees.
enum class ExitStatus : int {
  Done = 0,
  CheckFailed = 1,
  Unusable = 2,
  Crashed = 3,
  // As a program stopped by SIGINT ends in a shell: 128 and the signal.
  Stopped = 130,
};

// The number main returns or the process exits with.
constexpr int StatusCode(ExitStatus status) { return static_cast<int>(status); }
// The same, as the help writes it: "3".
inline std::string StatusText(ExitStatus status) { return std::to_string(StatusCode(status)); }

struct ExitStatusRow {
  ExitStatus status;
  const char *name;    // a word or two: "check failed"
  const char *meaning; // when a command ends with it
};

inline constexpr ExitStatusRow kExitStatusRows[] = {
    {ExitStatus::Done, "done",
     "the command did what it was asked; for validate, every selected check passed or was skipped; for "
     "compare, every colour has the same bits in both modules, or lies within --ulp"},
    {ExitStatus::CheckFailed, "check failed",
     "a validate check failed, crashed, timed out or was a host error; compare found samples that differ "
     "(beyond --ulp)"},
    {ExitStatus::Unusable, "unusable",
     "a command line the host cannot take, a malformed input line, a missing folder or module, another "
     "platform's module, a file that cannot be read or written; outside validate, a module that broke the "
     "host's contract or left what it made unreleased at unload"},
    {ExitStatus::Crashed, "crashed", "the module crashed the command (validate only with --in-process)"},
    {ExitStatus::Stopped, "stopped", "validate was stopped by SIGINT or SIGTERM (Ctrl-C on Windows)"},
};

} // namespace orvane

#endif
