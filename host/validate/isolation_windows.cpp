// Checks in processes of their own on the Windows host: this executable
// started again for one check in a job object, an inherited pipe of its own
// for the framed result, its token on its standard input, and a wait for its
// end with the deadline. Crash dialogs are off, so a crash ends the child
// with its exception's code, once it has left the step it was at on the
// result pipe. What the check's process prints goes to NUL.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/signal_names.h"
#include "support/windows_text.h"
#include "validate/isolation.h"

namespace orvane {

namespace {

// The most of the pipe's bytes kept while no frame is whole.
constexpr size_t kMaxPipeBytes = 4u << 20;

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
std::wstring ChildCommandLine(const std::wstring &executable, const CheckSpec &check,
                              const ValidateOptions &o, HANDLE result) {
  std::vector<std::string> arguments = {"validate",
                                        "--run-check",
                                        check.id,
                                        "--result-handle",
                                        std::to_string(reinterpret_cast<uintptr_t>(result)),
                                        "--result-token",
                                        kTokenOnStandardInput};
  arguments.insert(arguments.end(), o.child_arguments.begin(), o.child_arguments.end());
  std::wstring line = Quoted(executable);
  for (const std::string &argument : arguments) line += L" " + Quoted(Wide(argument));
  return line;
}

// Whatever the pipe holds now, without waiting.
void Drain(HANDLE pipe, std::string &text) {
  DWORD available = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[65536];
    DWORD read = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) || read == 0) return;
    text.append(buffer, read);
    if (text.size() > kMaxPipeBytes) text.erase(0, text.size() - kMaxPipeBytes / 2);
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

void WriteAll(HANDLE pipe, const std::string &bytes) {
  DWORD written = 0;
  for (size_t done = 0; done < bytes.size(); done += written)
    if (!WriteFile(pipe, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0)
      break;
}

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
  std::string bytes;
  bool timed_out = false, stopped = false;
  // The check ends when its process ends, whoever else holds the pipe.
  while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
    Drain(read_end, bytes);
    if (ValidatorInterrupted()) {
      stopped = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      break;
    }
  }
  Drain(read_end, bytes);
  DWORD code = 0;
  if (!timed_out && !stopped) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const bool crashed = !timed_out && !stopped && (code >= 0xC0000000u || code == EXCEPTION_BREAKPOINT);
  const ChildEnd end = EndOfChild(stopped, timed_out, crashed ? ExceptionText(code) : "", code);
  return ResultOfChild(end, bytes, token, timeout, FindStepFrame(bytes, token));
}

volatile LONG interrupted = 0;

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  InterlockedExchange(&interrupted, 1);
  return TRUE;
}

} // namespace

bool ValidatorInterrupted() { return interrupted != 0; }

void CatchInterruptions() { SetConsoleCtrlHandler(OnControl, TRUE); }

IsolatedResult RunIsolated(const CheckSpec &check, const ValidateOptions &options) {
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
      ChildCommandLine(std::wstring(executable.data(), length), check, options, write_end);
  const CheckResult result = RunChildProcess(line, job, read_end, token, options.timeout);
  // Ends the check's process, if it is still running, and all it started.
  TerminateJobObject(job, 1);
  CloseHandle(job);
  CloseHandle(write_end);
  CloseHandle(read_end);
  return {result, ""};
}

namespace {

// What the check's process leaves when it crashes: the step it was at, on
// the result pipe, with the token.
struct LastWords {
  StepBoard board;
  HANDLE pipe = nullptr;
  std::string token;
} last_words;

// Runs on the thread that crashed, which names its own step.
LONG WINAPI LeaveLastStep(EXCEPTION_POINTERS *) {
  NoteCrashingThread(last_words.board);
  WriteAll(last_words.pipe, StepFrame(last_words.token, StepText(last_words.board)));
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

int RunCheckInChild(const CheckSpec &check, const ValidateOptions &options, uint64_t handle,
                    const std::string &token) {
  last_words.pipe = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle));
  last_words.token = token == kTokenOnStandardInput ? TokenFromStandardInput() : token;
  SetStepBoard(&last_words.board);
  SetUnhandledExceptionFilter(LeaveLastStep);
  WriteAll(last_words.pipe, ResultFrame(last_words.token, RunCheck(check, options)));
  return 0;
}

} // namespace orvane
