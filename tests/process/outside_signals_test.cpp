// Signals from outside while a check runs apart: a check's process ended by
// any signal the signal table holds for an end from outside is the host's
// error naming that signal and its sender, not a crash of the module; a
// validator ended by any signal that ends it ends every process of its
// check first, daemons too; and a job stop (Ctrl-Z) stops the check's
// processes with the validator, its time counted only while it runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/sanitizers.h"
#include "support/signal_names.h"
#include "test_support.h"

extern char **environ;

namespace orvane::test {
namespace {

// The signals of signals to send, the real-time ones only at the ends of
// their range: those between are alike.
std::vector<int> ToSend(const std::vector<int> &signals) {
  std::vector<int> sent;
  for (const int signal : signals)
    if (signal <= SIGRTMIN || signal >= SIGRTMAX) sent.push_back(signal);
  return sent;
}

TEST(OutsideSignals, EachEndFromOutsideIsNamedWithItsSender) {
#if ORVANE_UNDER_THREAD_SANITIZER
  GTEST_SKIP() << "under ThreadSanitizer a signal from outside keeps its default";
#endif
  for (const int signal : ToSend(SignalsMeaning(SignalMeaning::EndFromOutside))) {
    const std::string name = SignalText(signal);
    SCOPED_TRACE(name);
    ASSERT_EQ(0u, name.find("SIG"));
    // Once the check's process is in Output, where the fixture leaves its id
    // in a file, a shell started for it prints its own id and becomes kill,
    // which sends the signal. The validator runs in the foreground, since a
    // shell starts a command in the background with INT and QUIT ignored;
    // and QUIT leaves no core file.
    const std::string out = TempFile("signal.out"), mark = TempFile("signal.mark");
    std::filesystem::remove(mark);
    const CommandResult killed = RunCommand(
        "{ ulimit -c 0; { " + WaitForFile(mark) + "sh -c 'echo \"sender $$\"; exec kill -" +
        std::to_string(signal) + " \"$1\"' sh \"$mark\"; } & env ORVANE_HOSTILE_MARK='" + mark + "' " +
        HostCommand() + " validate --only finite-output --timeout " + kEndingTimeout + " --plugin " +
        Fixture("marked_hang") + " >" + out + "; s=$?; wait; cat " + out + "; exit $s; }");
    std::filesystem::remove(out);
    std::filesystem::remove(mark);
    EXPECT_EQ(1, killed.status) << killed.out << killed.err;
    const size_t sender_at = killed.out.find("sender ");
    ASSERT_NE(std::string::npos, sender_at) << killed.out;
    const size_t sender_end = killed.out.find('\n', sender_at);
    const std::string sender = killed.out.substr(sender_at + 7, sender_end - sender_at - 7);
    const std::string run = killed.out.substr(sender_end + 1);
    EXPECT_EQ(0u, run.find("ERROR finite-output: Output gives finite components for every sample: "
                           "the host cannot run the check: its process was ended by " +
                           name + " from process " + sender + ", outside the check (during Output of "))
        << killed.out;
  }
}

// A validator ended from outside, by any signal that ends it but the two
// that stop a run (and XFSZ, which the host ignores), ends as that signal
// ends it by default, but not before the check under way has ended with
// every process it started: the hanging check's helper, a child of its
// process, and a daemon it started, in a session of its own, are gone too.
// Under a sanitizer, whose handlers take the crashes, those are left out.
TEST(OutsideSignals, AValidatorEndedFromOutsideLeavesNoProcessOfItsCheck) {
  const std::vector<int> crashes = SignalsMeaning(SignalMeaning::Crash);
  std::vector<int> signals;
  for (const int signal : ToSend(CatchableEndingSignals())) {
    const bool crash = std::find(crashes.begin(), crashes.end(), signal) != crashes.end();
    if (signal != SIGINT && signal != SIGTERM && signal != SIGXFSZ && !(crash && ORVANE_UNDER_SANITIZERS))
      signals.push_back(signal);
  }
  for (const int signal : signals) {
    SCOPED_TRACE(SignalText(signal));
    // The validator in the foreground, as in the test above, leaves its id
    // in a file as it starts; once its check is in Output, with the
    // helper's and the daemon's ids in their files, a job in the background
    // sends it the signal, and leaves their ids for the test to look for.
    const std::string mark = TempFile("ended-check"), helper = TempFile("ended-helper"),
                      daemon = TempFile("ended-daemon"), validator = TempFile("ended-validator"),
                      left = TempFile("ended-left");
    const std::string *files[] = {&mark, &helper, &daemon, &validator, &left};
    for (const std::string *file : files) std::filesystem::remove(*file);
    const CommandResult result = RunCommand(
        "{ ulimit -c 0; { " + WaitForFile(mark) + WaitForFile(helper) + "helper=$mark; " +
        WaitForFile(daemon) + "daemon=$mark; echo $helper $daemon >'" + left + "'; kill -" +
        std::to_string(signal) + " $(cat '" + validator +
        "'); } & sh -c 'echo $$ >\"$1\"; exec env ORVANE_HOSTILE_MARK=\"$2\" "
        "ORVANE_HOSTILE_HELPER_MARK=\"$3\" ORVANE_HOSTILE_DAEMON_MARK=\"$4\" \"$5\" validate --only "
        "finite-output --timeout " +
        kEndingTimeout + " --plugin \"$6\"' sh '" + validator + "' '" + mark + "' '" + helper + "' '" +
        daemon + "' '" + HostCommand() + "' '" + Fixture("marked_hang") + "'; s=$?; wait; for p in $(cat '" +
        left + "'); do if kill -0 $p 2>/dev/null; then echo left $p; kill -KILL $p; fi; done; exit $s; }");
    for (const std::string *file : files) std::filesystem::remove(*file);
    EXPECT_EQ(std::string::npos, result.out.find("left")) << result.out;
    EXPECT_EQ(128 + signal, result.status) << result.out << result.err;
  }
}

// The state /proc gives a process ('R', 'S', 'T' for stopped, ...), or 0.
char StateOf(pid_t pid) {
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

// Waits, two minutes at most, until the process is in the state or not
// (stopped: 'T'); whether it came to be.
bool AwaitState(pid_t pid, bool stopped) {
  for (int i = 0; i < 1200; ++i) {
    if ((StateOf(pid) == 'T') == stopped) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

using Clock = std::chrono::steady_clock;
double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Ctrl-Z (SIGTSTP) while a check hangs: its process stops with the
// validator and goes on with it, and its timeout counts only the time it
// ran. The validator leads a process group of its own, child of the test
// in the same session, as a shell with job control starts it: a group whose
// stop nobody could undo (an orphaned one) would not stop.
TEST(OutsideSignals, CtrlZStopsTheChecksProcessWithTheValidator) {
  const std::string mark = TempFile("stopped-check");
  std::filesystem::remove(mark);
  const double timeout = std::stod(kHangTimeout), held = 2.0;
  int lines[2];
  ASSERT_EQ(0, pipe(lines));
  const std::string host = HostCommand(), plugin = Fixture("marked_hang");
  const std::vector<std::string> words = {host,        "validate",   "--only",   "finite-output",
                                          "--timeout", kHangTimeout, "--plugin", plugin};
  std::vector<std::string> environment = {"ORVANE_HOSTILE_MARK=" + mark};
  for (char **entry = environ; *entry != nullptr; ++entry)
    if (std::string(*entry).rfind("ORVANE_HOSTILE_", 0) != 0) environment.push_back(*entry);
  std::vector<char *> argv, envp;
  for (const std::string &word : words) argv.push_back(const_cast<char *>(word.c_str()));
  for (const std::string &entry : environment) envp.push_back(const_cast<char *>(entry.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const Clock::time_point launched = Clock::now();
  const pid_t validator = fork();
  if (validator == 0) {
    setpgid(0, 0);
    dup2(lines[1], 1);
    close(lines[0]);
    close(lines[1]);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(lines[1]);
  ASSERT_GT(validator, 0);
  pid_t check = 0;
  for (int i = 0; i < 1200 && check == 0; ++i) {
    check = static_cast<pid_t>(std::atol(Slurp(mark).c_str()));
    if (check == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GT(check, 0);
  kill(validator, SIGTSTP);
  EXPECT_TRUE(AwaitState(validator, true));
  EXPECT_TRUE(AwaitState(check, true)) << "the check's process runs on while the validator is stopped";
  const Clock::time_point seen_stopped = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(held));
  EXPECT_EQ('T', StateOf(check));
  const Clock::time_point continued = Clock::now();
  kill(validator, SIGCONT);
  EXPECT_TRUE(AwaitState(check, false)) << "the check's process stays stopped";
  int status = 0;
  waitpid(validator, &status, 0);
  const Clock::time_point ended = Clock::now();
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(lines[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  close(lines[0]);
  std::filesystem::remove(mark);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
  EXPECT_EQ(0u, out.find("FAIL finite-output: Output gives finite components for every sample: no answer "
                         "within " +
                         std::string(kHangTimeout) + " s during Output of "))
      << out;
  // The check had run at most until it was seen stopped; it runs the rest of
  // its time once continued.
  EXPECT_GE(SecondsBetween(continued, ended), timeout - SecondsBetween(launched, seen_stopped)) << out;
  // Its line's duration leaves out the time it stood still, at least from
  // when it was seen stopped to when it was continued.
  const size_t open = out.find(" s)\n"), start = out.rfind('(', open);
  ASSERT_NE(std::string::npos, start) << out;
  const double duration = std::stod(out.substr(start + 1, open - start - 1));
  EXPECT_LE(duration, SecondsBetween(launched, ended) - SecondsBetween(seen_stopped, continued) + 0.01)
      << out;
}

} // namespace
} // namespace orvane::test
