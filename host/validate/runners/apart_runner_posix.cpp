// The apart runner on Linux: each check forked, with a pipe of its own for
// the framed result, a pipe for what the process prints, a page shared with
// it for the step it is at, and a wait for the child's end with the
// deadline, after which every process the check started is ended.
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
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "support/filtered_thread.h"
#include "support/signal_names.h"
#include "validate/checks/system_call_check.h"
#include "validate/journal/step_journal.h"
#include "validate/runners/answer_bytes.h"
#include "validate/runners/apart_runner.h"
#include "validate/runners/child_end.h"
#include "validate/runners/child_entry.h"
#include "validate/runners/child_signals_posix.h"
#include "validate/runners/reaper_posix.h"
#include "validate/runners/result_frames.h"
#include "validate/stop/stop_requests.h"

namespace orvane {

namespace {

// Where the check's process writes its answer.
constexpr int kResultDescriptor = 3;

// The memory the validator shares with a check's process: the step the
// check is at, what the host itself could not do in that process before
// the check began, a signal from outside that ended it, and a system call
// trapped on its filtered thread, at which it ended.
struct SharedPage {
  StepBoard step;
  char host_failure[200] = "";
  OutsideSignal outside;
  std::atomic<bool> trapped{false}; // trapped_call holds the call
  TrappedCall trapped_call;
};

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
  // The call on the page, and the process's end without its answer: the
  // validator gives the check's result from the page.
  void EndAtTrappedCall(const TrappedCall &call) override {
    page_.trapped_call = call;
    page_.trapped.store(true, std::memory_order_release);
    _exit(0);
  }

private:
  SharedPage &page_;
};

[[noreturn]] void RunChild(pid_t validator, int result_fd, int printed_fd, SharedPage &page,
                           const Check &check, const CheckOptions &options, const std::string &token) {
  // A group of its own, which the validator ends with the check; and the
  // default end for the signals that ask the validator to stop or end it.
  setpgid(0, 0);
  DefaultValidatorSignals();
  NoteSignalsFromOutside(page.outside);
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

// The host's failure to do what for the check, with errno's reason.
CheckRun HostFailed(const std::string &what) { return {HostFailure(what + ": " + std::strerror(errno)), {}}; }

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

// Opens the pipes and the shared page for a check; what could not be
// opened, with errno saying why, or null.
const char *OpenChannels(Channels &channels) {
  if (pipe2(channels.result, O_CLOEXEC) != 0) return "cannot make a pipe for the check's answer";
  if (pipe2(channels.printed, O_CLOEXEC) != 0) return "cannot make a pipe for the check's output";
  void *shared = mmap(nullptr, sizeof(SharedPage), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return "cannot share a page with the check's process";
  channels.page = new (shared) SharedPage;
  return nullptr;
}

// How the wait for a check's process ended: its status, or that the
// deadline passed or the validator was stopped first.
struct ProcessEnd {
  int status = 0;
  bool timed_out = false, stopped = false;
};

// What the check's process pid sends on the two pipes, kept as it comes
// until the process ends, its time is out or the validator is stopped; then
// every process the check started (those not in before) is ended, and what
// is left in the pipes kept.
ProcessEnd WaitForCheck(pid_t pid, const std::vector<ProcessId> &before, double timeout, int result_fd,
                        int printed_fd, AnswerBytes &answer, PrintedOutput &printed) {
  for (const int fd : {result_fd, printed_fd}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  const auto keep_answer = [&](const char *data, size_t size) { answer.Append(data, size); };
  const auto keep_printed = [&](const char *data, size_t size) { printed.Append(data, size); };
  // The check's time runs only while the validator does, not while a job
  // stop holds it and the check still.
  const auto stopped_before = TimeStopped();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  bool result_open = true, printed_open = true;
  ProcessEnd end;
  // The check ends when its child ends, whoever else holds the pipes.
  while (true) {
    const pid_t ended = waitpid(pid, &end.status, WNOHANG);
    if (ended == pid) break;
    if (WaitEnds()) {
      end.stopped = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline + (TimeStopped() - stopped_before) - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      end.timed_out = true;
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
  if (end.timed_out || end.stopped)
    while (waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {}
  // Every writer has ended: what is left in the pipes is all there is.
  if (result_open) ReadAvailable(result_fd, keep_answer);
  if (printed_open) ReadAvailable(printed_fd, keep_printed);
  return end;
}

// The check's result from how its process ended and what it left: on the
// page (a failure of the host's own there, a signal from outside, the step
// it was at) and in its answer, framed with token.
CheckRun ResultOfCheck(const SharedPage &page, const ProcessEnd &end, const AnswerBytes &answer,
                       PrintedOutput printed, const std::string &token, double timeout) {
  const int status = end.status;
  if (page.host_failure[0] != '\0')
    return {HostFailure(std::string(page.host_failure, strnlen(page.host_failure, sizeof page.host_failure))),
            std::move(printed)};
  // The process ended at a call trapped on its filtered thread, leaving it
  // here: whatever ended the process after, the call is the check's result.
  if (!end.stopped && page.trapped.load(std::memory_order_acquire))
    return {TrappedCallResult(page.trapped_call, StepText(page.step), StepSample(page.step)),
            std::move(printed)};
  // A signal from outside ended the check's process: the host could not
  // run the check, whatever the module did.
  const int outside = page.outside.signal.load();
  if (!end.stopped && !end.timed_out && WIFSIGNALED(status) && outside != 0 && WTERMSIG(status) == outside) {
    const std::string step = StepText(page.step);
    return {HostFailure("its process was ended by " + SignalText(outside) + " from process " +
                        std::to_string(page.outside.sender.load()) + ", outside the check" +
                        (step.empty() ? "" : " (during " + step + ")")),
            std::move(printed)};
  }
  const ChildEnd child =
      EndOfChild(end.stopped, end.timed_out, WIFSIGNALED(status) ? SignalText(WTERMSIG(status)) : "",
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return {ResultOfChild(child, answer.bytes(), token, timeout, StepText(page.step), StepSample(page.step)),
          std::move(printed)};
}

// Each check forked, with pipes for its answer and what it prints, and a page
// shared with it for its steps: what Run opens for a check it closes when the
// check has ended.
class ApartRunner : public CheckRunner {
public:
  CheckRun Run(const Check &check, const CheckOptions &options) override;
};

CheckRun ApartRunner::Run(const Check &check, const CheckOptions &options) {
  AdoptOrphans();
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
    return {HostFailure("out of memory"), {}};
  }
  const EndingWaits ending_waits;
  Channels channels;
  if (const char *failed = OpenChannels(channels)) return HostFailed(failed);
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
  ending_waits.StopsWithTheValidator(pid);
  close(channels.result[1]);
  close(channels.printed[1]);
  channels.result[1] = channels.printed[1] = -1;
  const ProcessEnd end =
      WaitForCheck(pid, before, options.timeout, channels.result[0], channels.printed[0], answer, printed);
  return ResultOfCheck(*channels.page, end, answer, std::move(printed), token, options.timeout);
}

} // namespace

std::unique_ptr<CheckRunner> NewApartRunner() { return std::make_unique<ApartRunner>(); }

} // namespace orvane
