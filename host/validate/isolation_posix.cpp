// Checks in child processes on Linux: fork, a pipe of its own for the framed
// result, a pipe for what the process prints, a page shared with it for the
// step it is at, a wait for the child's end with the deadline, and the end
// of every process the check started.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/sanitizers.h"
#include "support/signal_names.h"
#include "support/write_all.h"
#include "validate/check_runner.h"
#include "validate/isolation.h"
#include "validate/step_journal.h"

namespace orvane {

namespace {

// Where the check's process writes its answer.
constexpr int kResultDescriptor = 3;

// The memory the validator shares with a check's process: the step the
// check is at, and what the host itself could not do in that process before
// the check began.
struct SharedPage {
  StepBoard step;
  char host_failure[200] = "";
  // A signal that another process sent the check's process, and which
  // process sent it: it ends the process as it would have, but it is no
  // crash of the module.
  std::atomic<int> outside_signal{0};
  std::atomic<int> outside_sender{0};
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler writes the page's atomics");

SharedPage *signalled_page = nullptr;

// Notes a signal that another process sent (si_code 0 or below: kill,
// sigqueue, tgkill) on the page; the default action, back since
// SA_RESETHAND, then ends the process as it would have without the handler.
void OnEndingSignal(int signal, siginfo_t *info, void *) {
  if (info != nullptr && info->si_code <= 0 && info->si_pid != getpid() && signalled_page != nullptr) {
    signalled_page->outside_sender.store(info->si_pid);
    signalled_page->outside_signal.store(signal);
  }
  raise(signal);
}

// Watches the signals that end a process and that processor faults never
// raise, where they still have their default action: an ignored signal
// stays ignored. Those that faults raise keep their defaults, which the
// sanitizers' handlers replace.
// ThreadSanitizer runs a caught signal's handler only when the thread next
// calls into its runtime, which a module looping in its own code never does:
// under it the signals keep their defaults, and such a signal reads as a
// crash again.
void NoteSignalsFromOutside(SharedPage &page) {
#if ORVANE_UNDER_THREAD_SANITIZER
  static_cast<void>(page);
  return;
#endif
  signalled_page = &page;
  struct sigaction action {};
  action.sa_sigaction = OnEndingSignal;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : SignalsMeaning(SignalMeaning::EndFromOutside)) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 &&
        now.sa_handler == SIG_DFL)
      sigaction(signal, &action, nullptr);
  }
}

// The actions the fault signals had before NoteCrashes, which the handler
// puts back.
struct sigaction fault_actions[NSIG];

// Notes the thread a fault of the process came on (raised by the processor,
// or sent by the process to itself, as abort() does), which is the thread
// that runs the handler; then leaves the signal to the action it had: the
// same fault comes again as the handler returns, and a signal that was sent
// is raised again.
void OnFault(int signal, siginfo_t *info, void *) {
  const bool own = info == nullptr || info->si_code > 0 || info->si_pid == getpid();
  if (own) StepsCrashed();
  sigaction(signal, &fault_actions[signal], nullptr);
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

// Lets the journal name the thread that crashed. Under the sanitizers their
// own handlers stay alone: the step is then the first thread's in a call.
void NoteCrashes() {
#if ORVANE_UNDER_SANITIZERS
  return;
#endif
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : SignalsMeaning(SignalMeaning::Crash)) {
    if (sigaction(signal, nullptr, &fault_actions[signal]) != 0) continue;
    if ((fault_actions[signal].sa_flags & SA_SIGINFO) == 0 && fault_actions[signal].sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
  }
}

// The descriptor, or a copy above the ones the check's process places
// (standard output, standard error and the result's), so that placing those
// closes neither pipe; -1 when there is no room for a copy.
int AbovePlaced(int fd) { return fd > kResultDescriptor ? fd : fcntl(fd, F_DUPFD, kResultDescriptor + 1); }

// The journal's sink in a check's process: the page, which the validator
// reads once the process has ended.
class SharedPageSink : public StepSink {
public:
  explicit SharedPageSink(SharedPage &page) : page_(page) {}
  StepBoard &board() override { return page_.step; }

private:
  SharedPage &page_;
};

// The signals that ask the validator to stop.
constexpr int kStopSignals[] = {SIGINT, SIGTERM};

volatile sig_atomic_t interrupted = 0;

// Whether a second stop request ends the validator (CatchInterruptions).
volatile sig_atomic_t second_ends = 0;

void OnInterruption(int signal) {
  if (interrupted != 0 && second_ends != 0) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
  interrupted = 1;
}

// Whether a check's processes are under way, and the signal that came to
// end the validator meanwhile (0: none).
volatile sig_atomic_t check_under_way = 0;
volatile sig_atomic_t ending_signal = 0;

// A signal that ends the validator from outside (HUP, QUIT, USR1, USR2,
// ALRM) ends it at once, as by default, when no check's processes are
// under way; else it waits for them to be ended (EndingWaits).
void OnEndOfValidator(int signal) {
  if (check_under_way == 0) {
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  ending_signal = signal;
}

// While it lives, a signal that ends the validator from outside only ends
// the wait for the check's processes; as it goes, that signal, if one came,
// ends the validator as it would have, every process of the check ended.
class EndingWaits {
public:
  EndingWaits() { check_under_way = 1; }
  ~EndingWaits() {
    check_under_way = 0;
    if (const int signal = ending_signal) {
      ::signal(signal, SIG_DFL);
      raise(signal);
    }
  }
  EndingWaits(const EndingWaits &) = delete;
  EndingWaits &operator=(const EndingWaits &) = delete;
};

// Whether the wait for a check's processes is to end early: the validator
// was asked to stop, or to end.
bool WaitEnds() { return interrupted != 0 || ending_signal != 0; }

// Gives back the default action of every signal the validator's handlers
// catch (CatchInterruptions), for a check's process.
void DefaultValidatorSignals() {
  for (const int signal : SignalsMeaning(SignalMeaning::EndFromOutside)) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) == 0 &&
        (now.sa_handler == OnInterruption || now.sa_handler == OnEndOfValidator))
      ::signal(signal, SIG_DFL);
  }
}

[[noreturn]] void RunChild(pid_t validator, int result_fd, int printed_fd, SharedPage &page,
                           const Check &check, const ValidateOptions &options, const std::string &token) {
  // A group of its own, which the validator ends with the check; and the
  // default end for the signals that ask the validator to stop or end it.
  setpgid(0, 0);
  DefaultValidatorSignals();
  NoteSignalsFromOutside(page);
  NoteCrashes();
  // A check that hangs must not outlive a validator that was killed, even
  // one killed before the line above took hold.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != validator) _exit(0);
  // What the module prints goes to the pipe the validator drains (on
  // standard output and error both, since its own descriptor may be taken),
  // the answer to descriptor 3, and nothing else the validator inherited
  // stays open for the module to write to.
  result_fd = AbovePlaced(result_fd);
  printed_fd = AbovePlaced(printed_fd);
  if (result_fd < 0 || printed_fd < 0 || dup2(printed_fd, STDOUT_FILENO) < 0 ||
      dup2(printed_fd, STDERR_FILENO) < 0 || dup2(result_fd, kResultDescriptor) < 0) {
    std::snprintf(page.host_failure, sizeof page.host_failure, "cannot place the check's descriptors: %s",
                  std::strerror(errno));
    _exit(0);
  }
  close_range(kResultDescriptor + 1, ~0u, 0);
  SharedPageSink sink(page);
  const KeptSteps kept(sink);
  RunCheckInChild(check, options, kResultDescriptor, token);
  // No exit handlers, no destructors: the child only reports, and a module's
  // own threads may still be running in code that is not unloaded.
  _exit(0);
}

// Reads what is in fd now, without waiting, handing it to take; false at
// its end.
template <typename Take> bool ReadAvailable(int fd, Take take) {
  char buffer[kPipeReadBytes];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true; // nothing more now (EAGAIN)
    if (n == 0) return false;
    take(buffer, static_cast<size_t>(n));
  }
}

// A process as /proc tells it apart from a later one given the same id.
struct ProcessId {
  pid_t pid;
  unsigned long long start; // clock ticks after boot
  bool operator==(const ProcessId &other) const { return pid == other.pid && start == other.start; }
};

// The children of this process, from /proc.
std::vector<ProcessId> Children() {
  std::vector<ProcessId> children;
  const pid_t self = getpid();
  DIR *proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (const dirent *entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr) continue;
    char stat[1024];
    const size_t n = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    stat[n] = '\0';
    // "pid (name) state ppid ... starttime (the 22nd field)": the name may
    // hold anything but ends at the last ')'.
    const char *close = std::strrchr(stat, ')');
    char state = 0;
    int parent = 0;
    unsigned long long start = 0;
    if (close != nullptr &&
        std::sscanf(close + 1,
                    " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &state,
                    &parent, &start) == 3 &&
        parent == self)
      children.push_back(ProcessId{pid, start});
  }
  closedir(proc);
  return children;
}

// Ends the check's process group, then every process the check left behind
// that this process has become the parent of (daemons, orphans), until none
// is left; the children this process had before the check (before) are
// not the check's.
void EndEverythingOf(pid_t group, const std::vector<ProcessId> &before) {
  kill(-group, SIGKILL);
  for (int round = 0; round < 1000; ++round) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {}
    std::vector<ProcessId> left = Children();
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](const ProcessId &child) {
                                return std::find(before.begin(), before.end(), child) != before.end();
                              }),
               left.end());
    if (left.empty()) return;
    for (const ProcessId &child : left) kill(child.pid, SIGKILL);
    for (const ProcessId &child : left) waitpid(child.pid, nullptr, 0);
  }
}

// The host's failure to do what for the check, with errno's reason.
CheckRun HostFailed(const std::string &what) { return {HostFailure(what + ": " + std::strerror(errno)), ""}; }

// What the host opened for one check, closed when it goes.
struct Channels {
  int result[2] = {-1, -1};
  int printed[2] = {-1, -1};
  SharedPage *page = nullptr;
  ~Channels() {
    for (const int fd : {result[0], result[1], printed[0], printed[1]})
      if (fd >= 0) close(fd);
    if (page != nullptr) munmap(page, sizeof(SharedPage));
  }
};

} // namespace

bool ValidatorInterrupted() { return interrupted != 0; }

void CatchInterruptions(bool checks_in_this_process) {
  second_ends = checks_in_this_process ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  // A write to a terminal or a pipe that the signal comes in is resumed,
  // not failed: the run then stops as asked, its lines whole.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
  // The other ends from outside, where they have their default action: one
  // that is ignored (nohup) stays ignored.
  struct sigaction ending {};
  ending.sa_handler = OnEndOfValidator;
  ending.sa_flags = SA_RESTART;
  sigemptyset(&ending.sa_mask);
  for (const int signal : SignalsMeaning(SignalMeaning::EndFromOutside)) {
    struct sigaction now {};
    if (std::find(std::begin(kStopSignals), std::end(kStopSignals), signal) == std::end(kStopSignals) &&
        sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 &&
        now.sa_handler == SIG_DFL)
      sigaction(signal, &ending, nullptr);
  }
}

int RunCheckInChild(const Check &check, const ValidateOptions &options, uint64_t handle,
                    const std::string &token) {
  const pid_t self = getpid();
  const CheckResult result = RunCheck(check, options);
  // A copy of this process that the module forked has run the check too:
  // only the process the validator started answers.
  if (getpid() == self) {
    const std::string frame = ResultFrame(token, result);
    WriteAll(static_cast<int>(handle), frame.data(), frame.size());
  }
  return 0;
}

namespace {

// Each check forked, with pipes for its answer and what it prints, and a page
// shared with it for its steps: what Run opens for a check it closes when the
// check has ended.
class ForkedRunner : public CheckRunner {
public:
  CheckRun Run(const Check &check, const ValidateOptions &options) override;
};

CheckRun ForkedRunner::Run(const Check &check, const ValidateOptions &options) {
  // Processes a check orphans become this process's children, so that it
  // can end them.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // What the check needs of memory, taken before it starts, so that the
  // host's lack of it is said before there is a process to end.
  std::string token;
  AnswerBytes answer;
  PrintedOutput printed;
  std::vector<ProcessId> before;
  try {
    token = NewResultToken();
    answer.Reserve();
    printed.Reserve();
    before = Children();
  } catch (const std::bad_alloc &) {
    return {HostFailure("out of memory"), ""};
  }
  const EndingWaits ending_waits;
  Channels channels;
  if (pipe2(channels.result, O_CLOEXEC) != 0) return HostFailed("cannot make a pipe for the check's answer");
  if (pipe2(channels.printed, O_CLOEXEC) != 0) return HostFailed("cannot make a pipe for the check's output");
  void *shared = mmap(nullptr, sizeof(SharedPage), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return HostFailed("cannot share a page with the check's process");
  channels.page = new (shared) SharedPage;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t validator = getpid();
  const pid_t pid = fork();
  if (pid < 0) return HostFailed("cannot start a process for the check");
  if (pid == 0) {
    close(channels.result[0]);
    close(channels.printed[0]);
    RunChild(validator, channels.result[1], channels.printed[1], *channels.page, check, options, token);
  }
  setpgid(pid, pid); // as the child does, whichever comes first
  close(channels.result[1]);
  close(channels.printed[1]);
  channels.result[1] = channels.printed[1] = -1;
  const int result_fd = channels.result[0], printed_fd = channels.printed[0];
  for (const int fd : {result_fd, printed_fd}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  const auto keep_answer = [&](const char *data, size_t size) { answer.Append(data, size); };
  const auto keep_printed = [&](const char *data, size_t size) { printed.Append(data, size); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeout);
  bool result_open = true, printed_open = true, timed_out = false, stopped = false;
  int status = 0;
  // The check ends when its child ends, whoever else holds the pipes.
  while (true) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (WaitEnds()) {
      stopped = true;
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd polled[2] = {{result_open ? result_fd : -1, POLLIN, 0},
                        {printed_open ? printed_fd : -1, POLLIN, 0}};
    if (poll(polled, 2, static_cast<int>(std::min<long long>(left.count(), 20))) > 0) {
      if (polled[0].revents != 0) result_open = ReadAvailable(result_fd, keep_answer);
      if (polled[1].revents != 0) printed_open = ReadAvailable(printed_fd, keep_printed);
    }
  }
  EndEverythingOf(pid, before);
  if (timed_out || stopped)
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // Every writer has ended: what is left in the pipes is all there is.
  if (result_open) ReadAvailable(result_fd, keep_answer);
  if (printed_open) ReadAvailable(printed_fd, keep_printed);
  const SharedPage &page = *channels.page;
  if (page.host_failure[0] != '\0')
    return {HostFailure(std::string(page.host_failure, strnlen(page.host_failure, sizeof page.host_failure))),
            printed.Shown()};
  // A signal from outside ended the check's process: the host could not
  // run the check, whatever the module did.
  const int outside = page.outside_signal.load();
  if (!stopped && !timed_out && WIFSIGNALED(status) && outside != 0 && WTERMSIG(status) == outside) {
    const std::string step = StepText(page.step);
    return {HostFailure("its process was ended by " + SignalText(outside) + " from process " +
                        std::to_string(page.outside_sender.load()) + ", outside the check" +
                        (step.empty() ? "" : " (during " + step + ")")),
            printed.Shown()};
  }
  const ChildEnd end = EndOfChild(stopped, timed_out, WIFSIGNALED(status) ? SignalText(WTERMSIG(status)) : "",
                                  WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return {ResultOfChild(end, answer.bytes(), token, options.timeout, StepText(page.step)), printed.Shown()};
}

} // namespace

std::unique_ptr<CheckRunner> NewApartRunner(std::vector<std::string>) {
  return std::make_unique<ForkedRunner>();
}

} // namespace orvane
