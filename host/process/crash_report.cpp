#include "process/crash_report.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

#include "process/exit_status.h"
#include "support/quote.h"
#include "support/sanitizers.h"
#include "support/shell_words.h"
#include "support/signal_names.h"
#include "support/thread_group.h"
#include "support/write_all.h"

namespace orvane {

namespace {

// The report's two halves, around the input line, the note and the signal's
// name; made whole before any crash, however long the paths they name.
struct CrashLine {
  std::string before_signal;
  std::string after_signal;
};
// The halves in force, or null before any context ("the module crashed").
// Every set made stays to the end of the process (a run makes a handful), so
// that a thread that crashes while the next is set reads the last one whole.
std::atomic<const CrashLine *> crash_line{nullptr};
static_assert(std::atomic<const CrashLine *>::is_always_lock_free, "the crash handler reads it");
// Whether a thread has begun the report: the first thread to crash writes it
// and ends the process, and one that crashes meanwhile waits for that end.
std::atomic<bool> reporting{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the crash handler writes it");
// The input line being answered, or 0.
volatile long input_line = 0;
// What writes the crash note, or nullptr.
size_t (*volatile note_writer)(char *, size_t) = nullptr;
// Answers not yet written out, or nullptr.
const std::string *volatile pending_output = nullptr;
// How the line's command names this program.
std::string program_name = "orvane-host";

void WriteError(const char *text) { WriteAll(2, text, std::strlen(text)); }
void WriteError(const std::string &text) { WriteAll(2, text.data(), text.size()); }

// The decimal digits of a positive number, into the end of buffer.
const char *Digits(long number, char (&buffer)[24]) {
  char *digit = buffer + sizeof buffer - 1;
  *digit = '\0';
  do *--digit = static_cast<char>('0' + number % 10);
  while ((number /= 10) > 0 && digit > buffer);
  return digit;
}

// Where a thread that crashed while another writes the report stops: the
// other's end of the process ends it too.
[[noreturn]] void AwaitTheEnd() {
  for (;;) {
#ifdef _WIN32
    Sleep(INFINITE);
#else
    pause();
#endif
  }
}

[[noreturn]] void Report(const char *name) {
  if (reporting.exchange(true)) AwaitTheEnd();
  if (const std::string *answers = pending_output) WriteAll(1, answers->data(), answers->size());
  const CrashLine *line = crash_line.load();
  if (line != nullptr)
    WriteError(line->before_signal);
  else
    WriteError("orvane-host: the module crashed");
  if (const long number = input_line; number > 0) {
    char digits[24];
    WriteError(" at input line ");
    WriteError(Digits(number, digits));
  }
  if (const auto write_note = note_writer) {
    char note[1024];
    if (write_note(note, sizeof note) > 0) {
      WriteError(" ");
      WriteError(note);
    }
  }
  WriteError(" (");
  WriteError(name);
  if (line != nullptr)
    WriteError(line->after_signal);
  else
    WriteError(")\n");
#ifdef _WIN32
  // At once, with every thread: an exit that notifies the libraries first
  // waits for locks that the threads stopped in a crash may hold.
  TerminateProcess(GetCurrentProcess(), StatusCode(ExitStatus::Crashed));
#endif
  _exit(StatusCode(ExitStatus::Crashed));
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

// A fault of the process itself was raised by the processor (si_code above
// 0) or sent by the process to itself, as abort() does. The same signal from
// another process is not the module's doing: the action is set back to the
// default, and the signal raised anew ends the process as that default does
// once the handler returns.
void OnFault(int signal, siginfo_t *info, void *) {
  if (info != nullptr && info->si_code <= 0 && info->si_pid != getpid()) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    raise(signal);
    return;
  }
  OnSignal(signal);
}
#endif

} // namespace

// Under the sanitizers their own handlers stay: their reports say more.
constexpr bool kUnderSanitizers = ORVANE_UNDER_SANITIZERS;

void InstallCrashReport(const std::string &program) {
  program_name = program;
  if (kUnderSanitizers) return;
#if defined(_WIN32)
  SetUnhandledExceptionFilter(OnException);
#else
  // On a stack of its own, so that a module's stack overflow is reported too.
  static char stack[kSignalStackBytes];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  sigaltstack(&alternate, nullptr);
  // The handler stays for every thread and every crash: the first reports,
  // and those after it wait (Report). The faults are blocked while it runs,
  // so that one in the handler itself ends the process as it does by default.
  const std::vector<int> faults = SignalsMeaning(SignalMeaning::Crash);
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : faults) sigaddset(&action.sa_mask, signal);
  for (const int signal : faults) sigaction(signal, &action, nullptr);
#endif
}

void SetCrashContext(const std::string &path, const std::string &folder, const std::string &doing) {
  ShellCommand validate;
  validate.Add(program_name, "the program's path")
      .Add("validate")
      .AddOption("--plugin", folder)
      .AddOption("--module", std::filesystem::path(path).filename().string());
  const std::string command = validate.Text();
  // Reachable from here to the end of the process; set from one thread at a
  // time, while the handler may be reading one set before.
  static std::deque<CrashLine> &kept = *new std::deque<CrashLine>;
  kept.push_back({"orvane-host: " + Escaped(path) + " crashed in " + doing,
                  command.empty() ? "); validate runs each check apart (" + validate.WhyNoLine() + ")\n"
                                  : "); " + command + " runs each check apart\n"});
  crash_line.store(&kept.back());
}

void SetCrashNote(size_t (*write_note)(char *buffer, size_t size)) { note_writer = write_note; }

CrashAnswers::CrashAnswers(const std::string &answers) { pending_output = &answers; }

CrashAnswers::~CrashAnswers() {
  pending_output = nullptr;
  input_line = 0;
}

void CrashAnswers::At(long number) const { input_line = number; }

} // namespace orvane
