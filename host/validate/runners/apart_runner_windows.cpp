// The apart runner on Windows: this executable started again for each check
// in a job object, an inherited pipe of its own for the framed result, its
// token on its standard input, and a wait for its end with the deadline.
// Crash dialogs are off, so a crash ends the child with its exception's
// code, once it has left the step it was at on the result pipe. What the
// check's process prints goes to NUL.
#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/signal_names.h"
#include "support/write_all.h"
#include "validate/runners/answer_bytes.h"
#include "validate/runners/apart_runner.h"
#include "validate/runners/child_command_line_windows.h"
#include "validate/runners/child_end.h"
#include "validate/runners/result_frames.h"
#include "validate/stop/stop_requests.h"

namespace orvane {

namespace {

// Whatever the pipe holds now, without waiting.
void Drain(HANDLE pipe, AnswerBytes &answer) {
  DWORD available = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[kPipeReadBytes];
    DWORD read = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) || read == 0) return;
    answer.Append(buffer, read);
  }
}

// A job that kills every process in it when its last handle closes: at the
// check's end, or when the validator itself dies.
HANDLE NewKillingJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

// The host's failure to do what for the check, with Windows' error code.
CheckResult Failure(const std::string &what) {
  return HostFailure(what + ": error " + std::to_string(GetLastError()));
}

// Starts the check's process for line in job, its token on its standard
// input and what it prints going to NUL; its handles in process, or the
// host's failure to start it.
std::optional<CheckResult> StartChildProcess(const std::wstring &line, HANDLE job, const std::string &token,
                                             PROCESS_INFORMATION &process) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // The token goes into a pipe the child reads as its standard input; the
  // pipe holds it whole before the child starts.
  HANDLE token_read = nullptr, token_write = nullptr;
  if (!CreatePipe(&token_read, &token_write, &inherit, 0)) return Failure("cannot make a pipe for the token");
  SetHandleInformation(token_write, HANDLE_FLAG_INHERIT, 0);
  WriteAll(token_write, token + "\n");
  CloseHandle(token_write);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                           0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = token_read;
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  std::wstring command = line;
  // No dialog for a crash: the child inherits the error mode. It starts
  // suspended, so that it is in the job before it can start anything.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                      nullptr, nullptr, &startup, &process);
  SetErrorMode(previous);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  CloseHandle(token_read);
  if (!started) return Failure("cannot start a process for the check");
  if (!AssignProcessToJobObject(job, process.hProcess)) {
    const CheckResult failure = Failure("cannot put the check's process in a job");
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return failure;
  }
  ResumeThread(process.hThread);
  return std::nullopt;
}

// Runs the check's process to its end or the deadline; the result as the
// exit code and the pipe's bytes give it.
CheckResult RunChildProcess(const std::wstring &line, HANDLE job, HANDLE read_end, const std::string &token,
                            double timeout) {
  PROCESS_INFORMATION process{};
  if (const std::optional<CheckResult> failure = StartChildProcess(line, job, token, process))
    return *failure;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  AnswerBytes answer;
  bool timed_out = false, stopped = false;
  // The check ends when its process ends, whoever else holds the pipe.
  while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
    Drain(read_end, answer);
    if (ValidatorInterrupted()) {
      stopped = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      break;
    }
  }
  Drain(read_end, answer);
  // Ctrl-C reaches every process of the console, the check's too, which it
  // may end before this loop sees the request: a check that ends once the
  // validator was asked to stop was stopped, not crashed.
  if (!timed_out && ValidatorInterrupted()) stopped = true;
  DWORD code = 0;
  if (!timed_out && !stopped) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const bool crashed = !timed_out && !stopped && (code >= 0xC0000000u || code == EXCEPTION_BREAKPOINT);
  const ChildEnd end = EndOfChild(stopped, timed_out, crashed ? ExceptionText(code) : "", code);
  return ResultOfChild(end, answer.bytes(), token, timeout, FindStepFrame(answer.bytes(), token));
}

// Each check in this program started again, with a pipe for its answer, a
// pipe for its token and a job object: what Run opens for a check it closes
// when the check has ended.
class ApartRunner : public CheckRunner {
public:
  explicit ApartRunner(std::vector<std::string> option_words) : option_words_(std::move(option_words)) {}
  CheckRun Run(const Check &check, const CheckOptions &options) override;

private:
  std::vector<std::string> option_words_;
};

CheckRun ApartRunner::Run(const Check &check, const CheckOptions &options) {
  std::vector<wchar_t> executable(32768);
  const DWORD length = GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
  if (length == 0 || length >= executable.size())
    return {Failure("cannot find this program to start a check in"), {}};
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return {Failure("cannot make a pipe"), {}};
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE job = NewKillingJob();
  if (job == nullptr) {
    const CheckResult failure = Failure("cannot make a job for the check's process");
    CloseHandle(read_end);
    CloseHandle(write_end);
    return {failure, {}};
  }
  const std::string token = NewResultToken();
  const std::wstring line =
      ChildCommandLine(std::wstring(executable.data(), length), check, option_words_, write_end);
  const CheckResult result = RunChildProcess(line, job, read_end, token, options.timeout);
  // Ends the check's process, if it is still running, and all it started.
  TerminateJobObject(job, 1);
  CloseHandle(job);
  CloseHandle(write_end);
  CloseHandle(read_end);
  return {result, {}};
}

} // namespace

std::unique_ptr<CheckRunner> NewApartRunner(std::vector<std::string> option_words) {
  return std::make_unique<ApartRunner>(std::move(option_words));
}

} // namespace orvane
