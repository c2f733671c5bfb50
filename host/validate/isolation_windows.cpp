// Checks in processes of their own on the Windows host: this executable
// started again for one check, its standard output a pipe for the result,
// and a wait with the deadline. Crash dialogs are off, so a crash ends the
// child with its exception's code.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/numbers.h"
#include "support/windows_text.h"
#include "validate/isolation.h"

namespace orvane {

namespace {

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

// `orvane-host validate --run-check ID` with the options of the run.
std::wstring ChildCommandLine(const std::wstring &executable, const CheckSpec &check,
                              const ValidateOptions &o) {
  std::vector<std::string> arguments = {"validate",
                                        "--run-check",
                                        check.id,
                                        "--plugin",
                                        o.folder,
                                        "--host-version",
                                        std::to_string(o.host.version),
                                        "--strictness",
                                        std::to_string(o.strictness),
                                        "--seed",
                                        std::to_string(o.seed)};
  if (!o.host.module.empty()) arguments.insert(arguments.end(), {"--module", o.host.module});
  if (o.threads > 0) arguments.insert(arguments.end(), {"--threads", std::to_string(o.threads)});
  std::wstring line = Quoted(executable);
  for (const std::string &argument : arguments) line += L" " + Quoted(Wide(argument));
  return line;
}

std::string ExceptionName(DWORD code) {
  switch (code) {
  case EXCEPTION_ACCESS_VIOLATION: return "EXCEPTION_ACCESS_VIOLATION";
  case EXCEPTION_ILLEGAL_INSTRUCTION: return "EXCEPTION_ILLEGAL_INSTRUCTION";
  case EXCEPTION_INT_DIVIDE_BY_ZERO: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
  case EXCEPTION_STACK_OVERFLOW: return "EXCEPTION_STACK_OVERFLOW";
  case EXCEPTION_BREAKPOINT: return "EXCEPTION_BREAKPOINT";
  case EXCEPTION_PRIV_INSTRUCTION: return "EXCEPTION_PRIV_INSTRUCTION";
  default: {
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    return text;
  }
  }
}

// Whatever the pipe holds now, without waiting.
void Drain(HANDLE pipe, std::string &text) {
  DWORD available = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[4096];
    DWORD read = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) || read == 0) return;
    text.append(buffer, read);
  }
}

} // namespace

CheckResult RunIsolated(const CheckSpec &check, const ValidateOptions &options) {
  std::vector<wchar_t> executable(32768);
  const DWORD length = GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
  if (length == 0 || length >= executable.size())
    return CheckResult{CheckStatus::Failed, "cannot find this program to start a check in"};
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0))
    return CheckResult{CheckStatus::Failed, "cannot make a pipe: error " + std::to_string(GetLastError())};
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line = ChildCommandLine(std::wstring(executable.data(), length), check, options);
  PROCESS_INFORMATION process{};
  // No dialog for a crash: the child inherits the error mode.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  SetErrorMode(previous);
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    return CheckResult{CheckStatus::Failed,
                       "cannot start a process: error " + std::to_string(GetLastError())};
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeout);
  std::string text;
  bool timed_out = false;
  while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
    Drain(read_end, text);
    if (std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
      break;
    }
  }
  Drain(read_end, text);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(read_end);
  if (timed_out)
    return CheckResult{CheckStatus::TimedOut, "no answer within " + FormatNumber(options.timeout) + " s"};
  if (code >= 0xC0000000u || code == EXCEPTION_BREAKPOINT)
    return CheckResult{CheckStatus::Crashed, "the module crashed (" + ExceptionName(code) + ")"};
  if (code != 0)
    return CheckResult{CheckStatus::Crashed,
                       "the module ended the process (exit status " + std::to_string(code) + ")"};
  CheckResult result;
  if (!DecodeResult(text, result))
    return CheckResult{CheckStatus::Crashed, "the check's process ended without an answer"};
  return result;
}

} // namespace orvane
