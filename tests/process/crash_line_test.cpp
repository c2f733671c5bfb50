// The crash line: a fault of the host's own process while a module runs is
// named, with the answers made before it kept; a signal sent from outside is
// no fault of the module, and ends the host as that signal does.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/sanitizers.h"
#include "test_support.h"

namespace orvane::test {
namespace {

#if ORVANE_UNDER_SANITIZERS
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "under the sanitizers their own handlers take these signals"
#else
#define SKIP_UNDER_SANITIZERS() (void)0
#endif

// The host started in the background on a long render, sent signal from
// the shell once its crash handler is in place (the signal is in SigCgt,
// waited for a minute at most), and waited for: the shell's "$?" is the
// last line of the output.
CommandResult KilledFromOutside(int signal) {
  const std::string bit = std::to_string(1ull << (signal - 1));
  return RunCommand("sh -c 'ulimit -c 0; " + Host("preview --size 4000x4000 -o /dev/null") +
                    " & p=$!; i=0; while [ $i -lt 6000 ]; do"
                    " c=$(sed -n \"s/^SigCgt:\\t*//p\" /proc/$p/status 2>/dev/null);"
                    " [ -n \"$c\" ] && [ $(( 0x$c & " +
                    bit +
                    " )) -ne 0 ] && break; i=$((i+1)); sleep 0.01; done;"
                    " kill -" +
                    std::to_string(signal) + " $p; wait $p; echo $?'");
}

TEST(CrashLine, ASignalFromOutsideEndsTheHostAsItsDefaultDoes) {
  SKIP_UNDER_SANITIZERS();
  for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
    SCOPED_TRACE(signal);
    const CommandResult result = KilledFromOutside(signal);
    EXPECT_EQ(std::to_string(128 + signal) + "\n", result.out) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("crashed")) << result.err;
  }
}

// samples keeps every answer made before the module crashed, once each, and
// names the input line it was answering: a short input whose answers wait in
// the host, and a long one of which some went out in blocks before.
TEST(CrashLine, SamplesKeepsTheAnswersBeforeACrashAndNamesTheLine) {
  SKIP_UNDER_SANITIZERS();
  const std::string folder = Fixture("crash_in_output");
  for (const size_t before : {size_t{2}, size_t{20000}}) {
    SCOPED_TRACE(before);
    std::string answered;
    for (size_t i = 0; i < before; ++i) answered += i % 2 == 0 ? "1.6 0 none\n" : "1.6 1 none\n";
    const std::string expected = RunCommand(Host("samples"), answered).out;
    ASSERT_EQ(before, Lines(expected));
    const CommandResult result =
        RunCommand(Host("samples --plugin " + folder), answered + "1.6 0 0 0 1 0 0 -1\n1.6 0 none\n");
    EXPECT_EQ(3, result.status);
    EXPECT_EQ(expected, result.out);
    EXPECT_EQ("orvane-host: " + folder + "/crash_in_output.so crashed in the samples command at input line " +
                  std::to_string(before + 1) + " (SIGSEGV); " + HostCommand() + " validate --plugin " +
                  folder + " --module crash_in_output.so runs each check apart\n",
              result.err);
  }
}

// A module that crashes on many threads at once, in preview's tiles or in
// the validator's threads check run in its own process: the first thread to
// crash writes the one line and the exit status is 3, every time, however the
// others' faults fall. One fixture crashes in every call, one runs every
// thread's stack out, the other crashes only while another call is under
// way, so that threads crash together.
TEST(CrashLine, ACrashOnEveryThreadIsOneLineAndStatusThree) {
  SKIP_UNDER_SANITIZERS();
  const std::string together = Fixture("crash_in_concurrent_output");
  const CommandResult alone =
      RunCommand(Host("sample --normal 0,0,1 --direction 0,0,-1 --plugin " + together));
  ASSERT_EQ(0, alone.status) << "calls one at a time answer: " << alone.err;
  const struct {
    std::string fixture, command, doing, note; // what the line names after the module
  } cases[] = {
      {"crash_in_output", "preview --threads 8 --size 512x512 -o /dev/null", "the preview command", ""},
      {"stack_overflow_in_output", "preview --threads 8 --size 512x512 -o /dev/null", "the preview command",
       ""},
      {"crash_in_concurrent_output", "preview --threads 8 --size 512x512 -o /dev/null", "the preview command",
       ""},
      {"crash_in_concurrent_output", "validate --in-process --only threads --threads 8",
       "the validate command", " at check threads"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture + ": " + c.command);
    const std::string folder = Fixture(c.fixture);
    const std::string start =
        "orvane-host: " + folder + "/" + c.fixture + ".so crashed in " + c.doing + c.note;
    const std::string end = " (SIGSEGV); " + HostCommand() + " validate --plugin " + folder + " --module " +
                            c.fixture + ".so runs each check apart\n";
    for (int run = 0; run < 20; ++run) {
      SCOPED_TRACE(run);
      const CommandResult result = RunCommand(Host(c.command + " --plugin " + folder));
      ASSERT_EQ(3, result.status) << result.err;
      if (c.note.empty()) {
        ASSERT_EQ(start + end, result.err);
        continue;
      }
      ASSERT_EQ(0u, result.err.find(start)) << result.err;
      ASSERT_GE(result.err.size(), start.size() + end.size()) << result.err;
      ASSERT_EQ(end, result.err.substr(result.err.size() - end.size())) << result.err;
      ASSERT_EQ(1u, Lines(result.err)) << result.err;
    }
  }
}

} // namespace
} // namespace orvane::test
