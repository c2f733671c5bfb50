/*
 * Runs the validator through a shell and cuts what it prints into text that tests can compare.
 * Lines lose their durations, which vary between runs. The expected summary and the list of skips
 * both depend on whether a system call filter can be had here, so the same assertions hold either
 * way.
 */
#include "validate/validate_runs.h"

#include <filesystem>
#include <string>
#include <vector>

#include "support/filtered_thread.h"

namespace orvane::test {

std::vector<std::string> LinesStartingWith(const std::string &text, const std::string &prefix) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // On a last line without a break, end is npos; the huge count is clamped by substr to the rest
    // of the text.
    const std::string line = text.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) lines.push_back(WithoutDuration(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string LastLine(const std::string &text) {
  // For "a\nb\n\n", end is 2 and start 1, so substr(2, 1) gives "b".
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end + 1 - (start == std::string::npos ? 0 : start + 1));
}

CommandResult Validate(const std::string &arguments) {
  return RunCommand(HostCommand() + " validate " + arguments);
}

size_t SkippedForTheFilter() { return WhyNoSystemCallFilter() ? 1 : 0; }

std::vector<std::string> SkippedButForTheFilter(const std::string &out) {
  const std::vector<std::string> skipped = LinesStartingWith(out, "SKIP ");
  if (SkippedForTheFilter() == 0) return skipped;
  std::vector<std::string> others;
  for (const std::string &line : skipped)
    if (line.rfind("SKIP " + CheckHead("no-system-call") + ": needs a system call filter", 0) != 0)
      others.push_back(line);
  return others;
}

std::string AllPassed(size_t checks, const std::string &at) {
  const size_t skipped = SkippedForTheFilter();
  // With 20 checks and one skipped: "validate: all 19 checks passed, 1 skipped," and then at.
  return "validate: all " + std::to_string(checks - skipped) + " checks passed" +
         (skipped > 0 ? ", " + std::to_string(skipped) + " skipped," : "") + at;
}

bool AnyProcessMarked(const std::string &mark) {
  for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
    const std::string environment = Slurp(entry.path().string() + "/environ");
    if (environment.find(mark) != std::string::npos) return true;
  }
  return false;
}

std::string ShellQuoted(const std::string &word) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so it closes them, adds \' and reopens:
  // it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult RunUntilTheCheckHangs(const std::string &arguments, const std::string &signal) {
  const std::string mark = TempFile("in-output");
  // A mark left by an earlier run would end the wait before Output is reached.
  std::filesystem::remove(mark);
  // env replaces itself with the host, so $v is the validator's own process id, and the final wait
  // passes on its exit status.
  const CommandResult result =
      RunCommand("{ env ORVANE_HOSTILE_MARK='" + mark + "' " + HostCommand() + " validate --timeout " +
                 kEndingTimeout + " --plugin " + Fixture("marked_hang") + " " + arguments + " & v=$!; " +
                 WaitForFile(mark) + "kill -" + signal + " $v; wait $v; }");
  std::filesystem::remove(mark);
  return result;
}
} // namespace orvane::test
