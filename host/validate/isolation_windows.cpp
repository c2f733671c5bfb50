// Checks in processes of their own on the Windows host: this executable
// started again for one check in a job object, an inherited pipe of its own
// for the framed result, its token on its standard input, and a wait for its
// end with the deadline. Crash dialogs are off, so a crash ends the child
// with its exception's code, once it has left the step it was at on the
// result pipe. What the check's process prints goes to NUL.
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/signal_names.h"
#include "support/windows_text.h"
#include "support/write_all.h"
#include "validate/check_runner.h"
#include "validate/isolation.h"
#include "validate/step_journal.h"

namespace orvane {

namespace {

// What --result-token says when the token comes on standard input.
const char kTokenOnStandardInput[] = "-";

// An argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring &argument) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// `orvane-host validate --run-check ID --result-handle H --result-token -`
// with the options of the run: the token itself comes on standard input.
std::wstring ChildCommandLine(const std::wstring &executable, const Check &check,
                              const std::vector<std::string> &option_words, HANDLE result) {
  std::vector<std::string> arguments = {"validate",
                                        "--run-check",
                                        check.id,
                                        "--result-handle",
                                        std::to_string(reinterpret_cast<uintptr_t>(result)),
                                        "--result-token",
                                        kTokenOnStandardInput};
  arguments.insert(arguments.end(), option_words.begin(), option_words.end());
  std::wstring line = Quoted(executable);
  for (const std::string &argument : arguments) line += L" " + Quoted(Wide(argument));
  return line;
}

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

// All of bytes to the pipe, or as much as it takes.
void WriteText(HANDLE pipe, const std::string &bytes) { WriteAll(pipe, bytes.data(), bytes.size()); }

} // namespace

namespace {

// Runs the check's process to its end or the deadline; the result as the
// exit code and the pipe's bytes give it.
CheckResult RunChildProcess(const std::wstring &line, HANDLE job, HANDLE read_end, const std::string &token,
                            double timeout) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // The token goes into a pipe the child reads as its standard input; the
  // pipe holds it whole before the child starts.
  HANDLE token_read = nullptr, token_write = nullptr;
  if (!CreatePipe(&token_read, &token_write, &inherit, 0)) return Failure("cannot make a pipe for the token");
  SetHandleInformation(token_write, HANDLE_FLAG_INHERIT, 0);
  WriteText(token_write, token + "\n");
  CloseHandle(token_write);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                           0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = token_read;
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  PROCESS_INFORMATION process{};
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

volatile LONG interrupted = 0;
// Whether a second stop request ends the validator (CatchInterruptions).
volatile LONG second_ends = 0;

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // FALSE hands the event on to the default handler, which ends the process.
  if (InterlockedExchange(&interrupted, 1) != 0 && second_ends != 0) return FALSE;
  return TRUE;
}

} // namespace

bool ValidatorInterrupted() { return interrupted != 0; }

void CatchInterruptions(bool checks_in_this_process) {
  second_ends = checks_in_this_process ? 1 : 0;
  SetConsoleCtrlHandler(OnControl, TRUE);
}

namespace {

// Each check in this program started again, with a pipe for its answer, a
// pipe for its token and a job object: what Run opens for a check it closes
// when the check has ended.
class ReexecutedRunner : public CheckRunner {
public:
  explicit ReexecutedRunner(std::vector<std::string> option_words) : option_words_(std::move(option_words)) {}
  CheckRun Run(const Check &check, const ValidateOptions &options) override;

private:
  std::vector<std::string> option_words_;
};

CheckRun ReexecutedRunner::Run(const Check &check, const ValidateOptions &options) {
  std::vector<wchar_t> executable(32768);
  const DWORD length = GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
  if (length == 0 || length >= executable.size())
    return {Failure("cannot find this program to start a check in"), ""};
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return {Failure("cannot make a pipe"), ""};
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE job = NewKillingJob();
  if (job == nullptr) {
    const CheckResult failure = Failure("cannot make a job for the check's process");
    CloseHandle(read_end);
    CloseHandle(write_end);
    return {failure, ""};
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
  return {result, ""};
}

} // namespace

std::unique_ptr<CheckRunner> NewApartRunner(std::vector<std::string> option_words) {
  return std::make_unique<ReexecutedRunner>(std::move(option_words));
}

namespace {

// The journal's sink in a check's process: a board of its own, whose step
// it sends on the result pipe, framed with the token, when the process
// crashes on its way out.
class FrameSink : public StepSink {
public:
  FrameSink(HANDLE pipe, std::string token) : pipe_(pipe), token_(std::move(token)) {}
  StepBoard &board() override { return board_; }
  // On the thread that crashed, which names its own step. Unlike the
  // other sinks' it allocates, in an exception filter.
  void Crashed() override {
    StepSink::Crashed();
    WriteText(pipe_, StepFrame(token_, StepText(board_)));
  }

private:
  StepBoard board_;
  HANDLE pipe_;
  std::string token_;
};

LONG WINAPI LeaveLastStep(EXCEPTION_POINTERS *) {
  StepsCrashed();
  return EXCEPTION_CONTINUE_SEARCH; // and the process ends with the exception's code
}

// The token's line on standard input, without its line break.
std::string TokenFromStandardInput() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::string token;
  char c = 0;
  DWORD read = 0;
  while (token.size() < 64 && ReadFile(in, &c, 1, &read, nullptr) && read == 1 && c != '\n') token += c;
  return token;
}

} // namespace

int RunCheckInChild(const Check &check, const ValidateOptions &options, uint64_t handle,
                    const std::string &token) {
  const HANDLE pipe = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle));
  const std::string frame_token = token == kTokenOnStandardInput ? TokenFromStandardInput() : token;
  // Kept to the end of the process, for a crash on the way out too.
  static const KeptSteps *const kept = new KeptSteps(*new FrameSink(pipe, frame_token));
  static_cast<void>(kept);
  SetUnhandledExceptionFilter(LeaveLastStep);
  WriteText(pipe, ResultFrame(frame_token, RunCheck(check, options)));
  return 0;
}

} // namespace orvane
