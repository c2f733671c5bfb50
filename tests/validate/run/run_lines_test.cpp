// The lines of a validate run: sentences, statuses in colour on a terminal
// and the failures alone, the checks listed and selected by id, and bad
// selections, set-ups and modules refused with status 2.
#include <gtest/gtest.h>

#include "test_support.h"
#include "validate/validate_runs.h"

namespace orvane::test {
namespace {

// The summary's words for one check, --list with --only and --skip, and a
// module of another platform refused as every command refuses it.
TEST(Validate, SmallTextsReadAsSentences) {
  EXPECT_EQ("validate: the 1 check passed at strictness 5 (seed 1)", LastLine(Validate("--only loads").out));
  EXPECT_EQ("validate: the 1 check failed at strictness 5 (seed 1)",
            LastLine(Validate("--only release --plugin " + Fixture("leak")).out));
  const CommandResult list = Validate("--list --only loads,reload,release --skip reload");
  EXPECT_EQ(0, list.status);
  const std::vector<std::string> listed = LinesStartingWith(list.out, "");
  ASSERT_EQ(2u, listed.size()) << list.out;
  EXPECT_EQ(0u, listed[0].find("loads ")) << list.out;
  EXPECT_EQ(0u, listed[1].find("release ")) << list.out;
  ExpectUsageError(Validate("--list --only nope"),
                   "orvane-host: --only: no check is called 'nope' (see --list)" + HelpHint("validate"));

  ScratchPlugin plugin;
  // The head of a Windows module for a processor no host of this project is.
  std::string pe(0x48, '\0');
  pe[0] = 'M', pe[1] = 'Z', pe[0x3C] = 0x40;
  pe.replace(0x40, 6, std::string("PE\0\0\xC4\x01", 6));
  Spill(plugin.folder() + "/other.cdl", pe);
  const CommandResult info = RunCommand(Host("info --module other.cdl --plugin " + plugin.folder()));
  const CommandResult validate = Validate("--module other.cdl --plugin " + plugin.folder());
  EXPECT_EQ(2, info.status) << info.err;
  EXPECT_NE(std::string::npos, info.err.find("is a Windows (another processor) module")) << info.err;
  EXPECT_EQ(info.status, validate.status);
  EXPECT_EQ(info.err, validate.err);
  EXPECT_EQ("", validate.out);
}

// On a terminal the statuses are in colour, unless NO_COLOR is set or the
// terminal is a dumb one; with --failures-only only the lines that did not
// pass, and the summary.
TEST(Validate, StatusesInColourOnATerminalAndFailuresOnly) {
  if (RunCommand("command -v script").status != 0) GTEST_SKIP() << "script(1) is not installed";
  const std::string run = HostCommand() + " validate --only loads,release --plugin " + Fixture("leak");
  const CommandResult terminal = RunCommand("TERM=xterm script -qec " + ShellQuoted(run) + " /dev/null");
  EXPECT_NE(std::string::npos, terminal.out.find("\033[32mPASS\033[0m loads: ")) << terminal.out;
  EXPECT_NE(std::string::npos, terminal.out.find("\033[1;31mFAIL\033[0m release: ")) << terminal.out;
  for (const char *plain_terminal : {"TERM=xterm NO_COLOR=1", "TERM=dumb", "TERM=dumb NO_COLOR="}) {
    SCOPED_TRACE(plain_terminal);
    const CommandResult plain =
        RunCommand(std::string(plain_terminal) + " script -qec " + ShellQuoted(run) + " /dev/null");
    EXPECT_NE(std::string::npos, plain.out.find("PASS loads: ")) << plain.out;
    EXPECT_EQ(std::string::npos, plain.out.find('\033')) << plain.out;
  }
  EXPECT_EQ(std::string::npos, RunCommand(run).out.find('\033'));

  const CommandResult failures = RunCommand(run + " --failures-only");
  EXPECT_EQ(1, failures.status);
  const std::vector<std::string> lines = LinesStartingWith(failures.out, "");
  ASSERT_EQ(3u, lines.size()) << failures.out;
  EXPECT_EQ(0u, lines[0].find("FAIL release: ")) << failures.out;
  EXPECT_EQ(0u, lines[1].find(kRerunLead)) << failures.out;
  EXPECT_EQ("validate: 1 of 2 checks failed at strictness 5 (seed 1)", lines[2]);
}

TEST(Validate, ChecksAreListedAndSelectedById) {
  const CommandResult list = Validate("--list" + SkipOption());
  EXPECT_EQ(0, list.status);
  const std::vector<std::string> lines = LinesStartingWith(list.out, "");
  ASSERT_GE(lines.size(), 10u);
  for (const std::string &line : lines) {
    SCOPED_TRACE(line);
    const std::string id = line.substr(0, line.find(' '));
    const CommandResult one = Validate("--only " + id + " --strictness 1");
    EXPECT_EQ(0, one.status) << one.out;
    // The system call check is skipped where its filter cannot be had.
    const std::string status = id == "no-system-call" && SkippedForTheFilter() > 0 ? "SKIP " : "PASS ";
    const std::vector<std::string> shown = LinesStartingWith(one.out, status);
    ASSERT_EQ(1u, shown.size()) << one.out;
    EXPECT_EQ(0u, shown.front().find(
                      status + id + ": " +
                      line.substr(line.find_first_not_of(' ', line.find_first_not_of(' ', id.size()) + 2))))
        << shown.front();
  }
  const CommandResult skipped = Validate("--strictness 1 --skip loads,registration");
  EXPECT_EQ(std::string::npos, skipped.out.find("exports c4d_main")) << skipped.out;
  EXPECT_EQ(std::string::npos, skipped.out.find("start registers")) << skipped.out;
}

TEST(Validate, BadSelectionsAndSetUpsGiveStatusTwo) {
  ExpectUsageErrors(
      {
          {"--strictness 11", "--strictness 11 is not between 1 and 10" + HelpHint("validate")},
          {"--only loads,nope", "--only: no check is called 'nope' (see --list)" + HelpHint("validate")},
          {"--skip nope", "--skip: no check is called 'nope' (see --list)" + HelpHint("validate")},
          {"--strictness 1 --skip loads,entry-answers,registration",
           "the selection leaves no check to run" + HelpHint("validate")},
          {"--timeout 0", "--timeout 0 must be more than 0 and at most 86400 seconds" + HelpHint("validate")},
          // A value of any length is cut where the line quotes it.
          {"--only loads," + std::string(100000, 'a'), "--only: no check is called '" + std::string(60, 'a') +
                                                           "...' (see --list)" + HelpHint("validate")},
          {"--skip " + std::string(100000, 'a'), "--skip: no check is called '" + std::string(60, 'a') +
                                                     "...' (see --list)" + HelpHint("validate")},
          {"--timeout " + std::string(100000, '9'), "--timeout " + std::string(60, '9') +
                                                        "... must be more than 0 and at most 86400 seconds" +
                                                        HelpHint("validate")},
          {"--run-check loads --result-handle x --result-token -",
           "--result-handle 'x' is not a handle" + HelpHint("validate")},
          {"--plugin /nonexistent/orvane",
           "plug-in folder /nonexistent/orvane does not exist or is not a folder"},
          {"--plugin " + Fixture(""), "no module (*.so) in plug-in folder " + Fixture("")},
      },
      "orvane-host: ", Validate);
}

TEST(Validate, AModuleWithoutEntryIsRefusedByEveryCommand) {
  const std::string error = "orvane-host: " + Fixture("no_entry") + "/no_entry.so does not export c4d_main";
  for (const char *command :
       {"info", "sample --no-volume", "samples", "preview -o /dev/null", "curve --csv"}) {
    SCOPED_TRACE(command);
    ExpectUsageError(RunCommand(Host(std::string(command) + " --plugin " + Fixture("no_entry"))), error);
  }
  // The validator fails the check that loads it, and goes on.
  const CommandResult validate = Validate("--only loads --plugin " + Fixture("no_entry"));
  EXPECT_EQ(1, validate.status);
  EXPECT_NE(std::string::npos, validate.out.find("does not export c4d_main")) << validate.out;
}

} // namespace
} // namespace orvane::test
