/*
 * Keeps the crash line ready in two fixed buffers, so that the handler has no string to build.
 * Each SetCrashContext call replaces both halves while the process runs normally. After
 * InstallCrashReport, a fault goes to Report, which writes the first half, the name of the signal
 * or exception and the second half, then ends the process.
 */
#include "cli/crash_report.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <cstring>

#include "support/quote.h"
#include "support/signal_names.h"

namespace orvane {

namespace {

// The report's two halves, around the signal's name; made before any crash.
char before_signal[1024] = "orvane-host: the module crashed (";
char after_signal[1024] = ")\n";

// Cuts the text to 1023 bytes and adds the zero that WriteError's strlen needs: a text of 2000
// bytes keeps its first 1023.
void Keep(char (&buffer)[1024], const std::string &text) {
  const size_t length = text.size() < sizeof buffer - 1 ? text.size() : sizeof buffer - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

void WriteError(const char *text) {
#ifdef _WIN32
  _write(2, text, static_cast<unsigned>(std::strlen(text)));
#else
  const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
#endif
}

[[noreturn]] void Report(const char *name) {
  WriteError(before_signal);
  WriteError(name);
  WriteError(after_signal);
  // Skips atexit handlers and static destructors, which must not run inside a signal handler.
  _exit(kCrashStatus);
}

#ifdef _WIN32
LONG WINAPI OnException(EXCEPTION_POINTERS *exception) {
  const char *name = ExceptionName(exception->ExceptionRecord->ExceptionCode);
  Report(name != nullptr ? name : "an exception");
}
#else
void OnSignal(int signal) {
  const char *name = SignalName(signal);
  Report(name != nullptr ? name : "a signal");
}
#endif

} // namespace

// Under the sanitizers their own handlers stay: their reports say more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizers = true;
#else
constexpr bool kUnderSanitizers = false;
#endif

void InstallCrashReport() {
  if (kUnderSanitizers) return;
#if defined(_WIN32)
  SetUnhandledExceptionFilter(OnException);
#else
  // On a stack of its own, so that a module's stack overflow is reported too.
  static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // SA_ONSTACK puts the handler on the alternate stack; SA_RESETHAND restores the default action
  // on entry, so a second signal of the same kind does not come back here.
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(signal, &action, nullptr);
#endif
}

void SetCrashContext(const std::string &path, const std::string &folder, const std::string &doing) {
  // The bracket opened at the end of this half is closed by the first character of the other.
  Keep(before_signal, "orvane-host: " + Escaped(path) + " crashed in " + doing + " (");
  Keep(after_signal, "); orvane-host validate --plugin " + Escaped(folder) + " runs each check apart\n");
}

} // namespace orvane
