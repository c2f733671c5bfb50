// Checks in child processes: fork, a pipe for the result, poll for the
// deadline.
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/numbers.h"
#include "validate/isolation.h"

namespace orvane {

namespace {

std::string SignalName(int signal) {
  switch (signal) {
  case SIGSEGV: return "SIGSEGV";
  case SIGBUS: return "SIGBUS";
  case SIGILL: return "SIGILL";
  case SIGFPE: return "SIGFPE";
  case SIGABRT: return "SIGABRT";
  case SIGTRAP: return "SIGTRAP";
  case SIGKILL: return "SIGKILL";
  case SIGTERM: return "SIGTERM";
  case SIGPIPE: return "SIGPIPE";
  case SIGSYS: return "SIGSYS";
  default: return "signal " + std::to_string(signal);
  }
}

void WriteAll(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

[[noreturn]] void RunChild(int fd, const CheckSpec &check, const ValidateOptions &options) {
#ifdef __linux__
  // A check that hangs must not outlive a validator that was killed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  CheckResult result;
  try {
    result = RunCheck(check, options);
  } catch (const std::exception &error) {
    result = CheckResult{CheckStatus::Failed, std::string("expected the check to run, saw ") + error.what()};
  }
  WriteAll(fd, EncodeResult(result));
  close(fd);
  // No exit handlers, no destructors of the parent's objects: the child only
  // reports.
  _exit(0);
}

} // namespace

CheckResult RunIsolated(const CheckSpec &check, const ValidateOptions &options) {
  const double timeout = options.timeout;
  int fds[2];
  if (pipe(fds) != 0)
    return CheckResult{CheckStatus::Failed, std::string("cannot make a pipe: ") + std::strerror(errno)};
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return CheckResult{CheckStatus::Failed, std::string("cannot start a process: ") + std::strerror(errno)};
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(fds[1], check, options);
  }
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  std::string text;
  bool timed_out = false;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd poll_fd{fds[0], POLLIN, 0};
    const int ready = poll(&poll_fd, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break; // the child is done writing: it ended, or is ending
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (timed_out)
    return CheckResult{CheckStatus::TimedOut, "no answer within " + FormatNumber(timeout) + " s"};
  if (WIFSIGNALED(status))
    return CheckResult{CheckStatus::Crashed, "the module crashed (" + SignalName(WTERMSIG(status)) + ")"};
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return CheckResult{CheckStatus::Crashed, "the module ended the process (exit status " +
                                                 std::to_string(WEXITSTATUS(status)) + ")"};
  CheckResult result;
  if (!DecodeResult(text, result))
    return CheckResult{CheckStatus::Crashed, "the check's process ended without an answer"};
  return result;
}

} // namespace orvane
