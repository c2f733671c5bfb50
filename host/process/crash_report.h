// A module that crashes the command: one line on standard error naming the
// module file, what the host was doing with it (and the input line it was
// answering, or what its note says: the check under way and its step) and
// the signal (or, on Windows, the exception), a pointer to orvane-host
// validate, and ExitStatus::Crashed. Answers made before the crash and
// not yet written out reach standard output first.
//
// The handler uses only what is safe in a signal handler: the line is made
// beforehand, whole, whenever what the host does changes, and the handler
// writes it and ends the process. Whichever thread crashes first writes the
// one line; a thread that crashes meanwhile waits for that end. It catches
// faults of the process itself that reach it as a signal (a store through
// null, an illegal instruction, a division by zero, an abort); the same
// signal sent by another process ends the host as that signal does by
// default, with no line, for the module did nothing.
// A module that ends the process itself while the command runs it, with
// exit or quick_exit (from any thread), ends it so too: "ended the process
// in the samples command (exit status 0)", the status where the C library
// tells it (glibc), then ExitStatus::Crashed, since the command did not
// finish. It cannot catch a module that hangs, that ends the process
// without the C library's exit (_exit, _Exit, a system call; ExitProcess or
// TerminateProcess on Windows), whose end is the process's as the module
// gives it, or that corrupts memory without faulting. Under the sanitizers
// the crash handlers are not installed, their own reports saying more; the
// end of the process is watched all the same.
#ifndef ORVANE_HOST_PROCESS_CRASH_REPORT_H
#define ORVANE_HOST_PROCESS_CRASH_REPORT_H

#include <cstddef>
#include <string>

namespace orvane {

// Installs the handler, and watches the process's end until the command
// has finished (CommandFinished); the line's command names this program as
// program (see ProgramName).
void InstallCrashReport(const std::string &program);

// The command has finished (returned, or thrown what main reports): an end
// of the process from now on is the host's own. Called by main before it
// returns.
void CommandFinished();

// From now on a crash is reported as of the module at path, in what the
// host is doing ("system init", "Output"), with the command that validates
// it from folder, quoted for the user's shell (or, when a word of it cannot
// be pasted, why none is shown). Set from one thread at a time.
void SetCrashContext(const std::string &path, const std::string &folder, const std::string &doing);

// From now on a crash report adds what write_note writes into the buffer it
// is given (at most size - 1 characters and a '\0'; none: nothing), called
// at the crash: from a signal handler, so it must allocate nothing and take
// no lock. Null: no note.
void SetCrashNote(size_t (*write_note)(char *buffer, size_t size));

// While it lives, a crash first writes answers, those made and not yet
// written out, to standard output, and its line names the input line set
// last with At (counted from 1). The answers are read as they are at the
// crash: they may grow and be emptied meanwhile, but not while the module
// runs.
class CrashAnswers {
public:
  explicit CrashAnswers(const std::string &answers);
  ~CrashAnswers();
  CrashAnswers(const CrashAnswers &) = delete;
  CrashAnswers &operator=(const CrashAnswers &) = delete;
  void At(long input_line) const;
};

} // namespace orvane

#endif
