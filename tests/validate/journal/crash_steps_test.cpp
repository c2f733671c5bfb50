// A crash of the module names the step of the check it came in, from the
// journal the check's calls leave: the call, the samples line of an Output,
// the thread whose call it was, apart or in the validator's process.
#include <gtest/gtest.h>

#include <signal.h>

#include "test_support.h"
#include "validate/validate_runs.h"

namespace orvane::test {
namespace {

// A crash or a hang names the step the check was at (FreeRender and the
// node's destructor too, wherever the check lets a node go); for Output, the
// samples line that gives the call, which crashes the module again when
// orvane-host samples is given it, and is a sample the built plug-in
// answers.
TEST(Validate, ACrashNamesTheStepItCameIn) {
  const CommandResult crash = Validate("--only finite-output --plugin " + Fixture("crash_in_output"));
  const std::vector<std::string> failures = LinesStartingWith(crash.out, "FAIL ");
  ASSERT_EQ(1u, failures.size()) << crash.out;
  const std::string during = " during Output of the samples line '";
  const size_t at = failures.front().find(during);
  ASSERT_NE(std::string::npos, at) << failures.front();
  const size_t start = at + during.size(), end = failures.front().find('\'', start);
  ASSERT_NE(std::string::npos, end);
  const std::string line = failures.front().substr(start, end - start) + "\n";
  const int again = RunCommand(Host("samples --plugin " + Fixture("crash_in_output")), line).status;
#if ORVANE_UNDER_SANITIZERS
  EXPECT_NE(0, again) << "the sanitizer ends the crash with a status of its own";
#else
  EXPECT_EQ(3, again);
#endif
  const CommandResult answered = RunCommand(Host("samples"), line);
  EXPECT_EQ(0, answered.status) << answered.err;
  EXPECT_EQ(1u, Lines(answered.out));

  const struct {
    const char *fixture;
    std::string arguments;
    std::string line, step; // the start of the FAIL line, and the step it names
  } cases[] = {
      {"crash_in_start", "--only described-parameters",
       "FAIL " + CheckHead("described-parameters") + ": " + kCrashed,
       " during the module's start (system init, message 1, start)"},
      {"endless_output", "--only finite-output --timeout " + std::string(kHangTimeout),
       "FAIL " + CheckHead("finite-output") + ": no answer within " + kHangTimeout + " s",
       " during Output of the samples line '"},
      {"crash_in_free_render", "--only fresnel-reference",
       "FAIL " + CheckHead("fresnel-reference") + ": " + kCrashed, " during FreeRender"},
      {"crash_in_destructor", "--only fresnel-reference",
       "FAIL " + CheckHead("fresnel-reference") + ": " + kCrashed, " during the node's destructor"},
      {"crash_in_destructor", "--only fresnel-defaults",
       "FAIL " + CheckHead("fresnel-defaults") + ": " + kCrashed, " during the node's destructor"},
      {"crash_in_destructor", "--only reload", "FAIL " + CheckHead("reload") + ": " + kCrashed,
       " during the node's destructor"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture + (" " + c.arguments));
    const CommandResult result = Validate(c.arguments + " --plugin " + Fixture(c.fixture));
    const std::vector<std::string> lines = LinesStartingWith(result.out, "FAIL ");
    ASSERT_EQ(1u, lines.size()) << result.out;
    EXPECT_EQ(0u, lines.front().find(c.line)) << lines.front();
    EXPECT_NE(std::string::npos, lines.front().find(c.step)) << lines.front();
  }
}

// Each check that calls Output, on a module that crashes in every Output
// with a surface, names that call and the samples line it was given, which
// crashes the module again when orvane-host samples is given it.
TEST(Validate, ACrashInOutputNamesItsSamplesLineInEveryCheck) {
  const std::string folder = Fixture("crash_in_output");
  const std::string during = " during Output of the samples line '";
  for (const char *check : {"finite-output", "threads", "quiet-render", "reload", "fresnel-snapshot",
                            "fresnel-range", "fresnel-invert", "many-nodes"}) {
    SCOPED_TRACE(check);
    const CommandResult result = Validate(std::string("--only ") + check + " --plugin " + folder);
    const std::vector<std::string> failures = LinesStartingWith(result.out, "FAIL ");
    ASSERT_EQ(1u, failures.size()) << result.out;
    const size_t at = failures.front().find(kCrashed);
    ASSERT_NE(std::string::npos, at) << failures.front();
    const size_t named = failures.front().find(during, at);
    ASSERT_NE(std::string::npos, named) << failures.front();
    const size_t start = named + during.size(), end = failures.front().find('\'', start);
    ASSERT_NE(std::string::npos, end) << failures.front();
    const std::string line = failures.front().substr(start, end - start) + "\n";
    const int again = RunCommand(Host("samples --plugin " + folder), line).status;
#if ORVANE_UNDER_SANITIZERS
    EXPECT_NE(0, again) << line;
#else
    EXPECT_EQ(3, again) << line;
#endif
  }
}

// A crash on one of the threads a check starts names that thread's call:
// the module crashes off its render's thread only, for a shading normal with
// three positive components, and the line names such a normal, not the step
// of the check's own thread or of another thread.
TEST(Validate, ACrashOnAnotherThreadNamesThatThreadsCall) {
#if ORVANE_UNDER_SANITIZERS
  GTEST_SKIP() << "under the sanitizers their own handlers stay, and the crashed thread is not known";
#endif
  for (const char *check : {"threads", "many-nodes"}) {
    SCOPED_TRACE(check);
    const CommandResult result = Validate(std::string("--only ") + check + " --threads 8 --plugin " +
                                          Fixture("crash_off_render_thread"));
    const std::vector<std::string> failures = LinesStartingWith(result.out, "FAIL ");
    ASSERT_EQ(1u, failures.size()) << result.out;
    const std::string during = "the module crashed (SIGSEGV) during Output of the samples line '";
    const size_t at = failures.front().find(during);
    ASSERT_NE(std::string::npos, at) << failures.front();
    // The index, invert, then the normal's three components, in C's notation.
    const char *at_number = failures.front().c_str() + at + during.size();
    for (int field = 0; field < 5; ++field) {
      char *end = nullptr;
      const double value = std::strtod(at_number, &end);
      ASSERT_NE(at_number, end) << failures.front();
      if (field >= 2) {
        EXPECT_GT(value, 0.0) << failures.front();
      }
      at_number = end;
    }
  }
}

// A check run in the validator's own process that crashes ends the run as a
// crash ends every other command: the lines of the checks before it, then
// one line naming the check under way and its step (for Output, the samples
// line that crashes the module again), and exit status 3.
TEST(Validate, InProcessACrashNamesTheCheckAndItsStep) {
#if ORVANE_UNDER_SANITIZERS
  GTEST_SKIP() << "under the sanitizers their own report stands for this line";
#endif
  const struct {
    const char *fixture, *only;
    std::string step; // what the line names after the command
  } cases[] = {
      {"crash_in_output", "loads,finite-output",
       " at check finite-output, during Output of the samples line '"},
      {"crash_in_start", "loads,described-parameters",
       " at check described-parameters, during the module's start (system init, message 1, start) ("},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string folder = Fixture(c.fixture);
    const CommandResult result =
        Validate(std::string("--in-process --only ") + c.only + " --plugin " + folder);
    EXPECT_EQ(3, result.status) << result.out << result.err;
    EXPECT_EQ(std::vector<std::string>{"PASS " + CheckHead("loads")}, LinesStartingWith(result.out, ""));
    const std::string start =
        "orvane-host: " + folder + "/" + c.fixture + ".so crashed in the validate command";
    const std::string end = " (SIGSEGV); " + HostCommand() + " validate --plugin " + folder + " --module " +
                            c.fixture + ".so runs each check apart\n";
    ASSERT_EQ(0u, result.err.find(start + c.step)) << result.err;
    ASSERT_GT(result.err.size(), end.size());
    EXPECT_EQ(end, result.err.substr(result.err.size() - end.size())) << result.err;
    EXPECT_EQ(1u, Lines(result.err)) << result.err;
    if (c.step.back() != '\'') continue;
    // The samples line named crashes the module again.
    const size_t from = start.size() + c.step.size();
    const std::string line = result.err.substr(from, result.err.find('\'', from) - from) + "\n";
    EXPECT_EQ(3, RunCommand(Host("samples --plugin " + folder), line).status) << line;
  }
}

} // namespace
} // namespace orvane::test
