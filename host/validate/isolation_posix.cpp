// Checks in child processes: fork, a pipe of its own for the framed result, a
// temporary file for what the process prints, a wait for the child's end
// with the deadline, and the end of every process the check started.
#include <dirent.h>
#include <fcntl.h>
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
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "validate/isolation.h"

namespace orvane {

namespace {

// The most of the pipe's bytes kept while no frame is whole: a module that
// floods it cannot grow the validator.
constexpr size_t kMaxPipeBytes = 4u << 20;
// The most of what a check's process printed that is read back.
constexpr size_t kMaxPrintedBytes = 64u << 10;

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

// Where the check's process writes its answer.
constexpr int kResultDescriptor = 3;

[[noreturn]] void RunChild(int result_fd, int printed_fd, const CheckSpec &check,
                           const ValidateOptions &options, const std::string &token) {
  // A group of its own, which the validator ends with the check; and the
  // default end for the signals that ask the validator to stop.
  setpgid(0, 0);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
#ifdef __linux__
  // A check that hangs must not outlive a validator that was killed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // What the module prints goes to the file the validator reads back (once
  // on standard output and error, its own descriptor may then be taken), the
  // answer to descriptor 3, and nothing else the validator inherited stays
  // open for the module to write to.
  dup2(printed_fd, STDOUT_FILENO);
  dup2(printed_fd, STDERR_FILENO);
  if (result_fd != kResultDescriptor) {
    dup2(result_fd, kResultDescriptor);
    result_fd = kResultDescriptor;
  }
  close_range(kResultDescriptor + 1, ~0u, 0);
  const pid_t self = getpid();
  const CheckResult result = RunCheck(check, options);
  // A copy of this process that the module forked has run the check too:
  // only the process the validator started answers.
  if (getpid() == self) WriteAll(result_fd, ResultFrame(token, result));
  // No exit handlers, no destructors: the child only reports, and a module's
  // own threads may still be running in code that is not unloaded.
  _exit(0);
}

// Reads what is in fd now, without waiting; false at its end.
bool ReadAvailable(int fd, std::string &bytes) {
  char buffer[65536];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true; // nothing more now (EAGAIN)
    if (n == 0) return false;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > kMaxPipeBytes) bytes.erase(0, bytes.size() - kMaxPipeBytes / 2);
  }
}

// The children of this process, from /proc.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
#ifdef __linux__
  const pid_t self = getpid();
  DIR *proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (const dirent *entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr) continue;
    char stat[512];
    const size_t n = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    stat[n] = '\0';
    // "pid (name) state ppid ...": the name may hold anything but ends at the last ')'.
    const char *close = std::strrchr(stat, ')');
    char state = 0;
    int parent = 0;
    if (close != nullptr && std::sscanf(close + 1, " %c %d", &state, &parent) == 2 && parent == self)
      children.push_back(pid);
  }
  closedir(proc);
#endif
  return children;
}

// Ends the check's process group, then every process the check left behind
// that this process has become the parent of (daemons, orphans), until none
// is left.
void EndEverythingOf(pid_t group) {
  kill(-group, SIGKILL);
  for (int round = 0; round < 1000; ++round) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {}
    const std::vector<pid_t> children = Children();
    if (children.empty()) return;
    for (const pid_t child : children) kill(child, SIGKILL);
    for (const pid_t child : children) waitpid(child, nullptr, 0);
  }
}

CheckResult Failure(const std::string &what) {
  return CheckResult{CheckStatus::Failed, what + ": " + std::strerror(errno)};
}

std::string ReadPrinted(std::FILE *printed) {
  std::string text(kMaxPrintedBytes, '\0');
  std::rewind(printed);
  text.resize(std::fread(&text[0], 1, text.size(), printed));
  return text;
}

volatile sig_atomic_t interrupted = 0;

void OnInterruption(int) { interrupted = 1; }

} // namespace

bool ValidatorInterrupted() { return interrupted != 0; }

void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

int RunCheckInChild(const CheckSpec &check, const ValidateOptions &options, uint64_t handle,
                    const std::string &token) {
  WriteAll(static_cast<int>(handle), ResultFrame(token, RunCheck(check, options)));
  return 0;
}

IsolatedResult RunIsolated(const CheckSpec &check, const ValidateOptions &options) {
#ifdef __linux__
  // Processes a check orphans become this process's children, so that it
  // can end them.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
  const std::string token = NewResultToken();
  int fds[2];
  if (pipe(fds) != 0) return {Failure("cannot make a pipe"), ""};
  std::FILE *printed = std::tmpfile();
  if (printed == nullptr) {
    close(fds[0]);
    close(fds[1]);
    return {Failure("cannot make a file for the check's output"), ""};
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    std::fclose(printed);
    return {Failure("cannot start a process"), ""};
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(fds[1], fileno(printed), check, options, token);
  }
  setpgid(pid, pid); // as the child does, whichever comes first
  close(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeout);
  std::string bytes;
  bool open = true, timed_out = false, stopped = false;
  int status = 0;
  // The check ends when its child ends, whoever else holds the pipe.
  while (true) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ValidatorInterrupted()) {
      stopped = true;
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    const int wait = static_cast<int>(std::min<long long>(left.count(), 20));
    if (open) {
      pollfd poll_fd{fds[0], POLLIN, 0};
      if (poll(&poll_fd, 1, wait) > 0) open = ReadAvailable(fds[0], bytes);
    } else {
      poll(nullptr, 0, wait);
    }
  }
  if (open) ReadAvailable(fds[0], bytes);
  close(fds[0]);
  EndEverythingOf(pid);
  if (timed_out || stopped)
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  const std::string output = ShownOutput(ReadPrinted(printed));
  std::fclose(printed);
  ChildEnd end;
  if (stopped) {
    end.way = ChildEnd::Way::Interrupted;
  } else if (timed_out) {
    end.way = ChildEnd::Way::TimedOut;
  } else if (WIFSIGNALED(status)) {
    end.way = ChildEnd::Way::Crashed;
    end.crash = SignalName(WTERMSIG(status));
  } else {
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return {ResultOfChild(end, bytes, token, options.timeout), output};
}

} // namespace orvane
