// orvane-host: loads a shader plug-in module the way the host application
// does, and shows what it registered and what it returns for samples.
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "cli/command_line.h"
#include "cli/hosted_module.h"
#include "cli/usage_error.h"
#include "process/crash_report.h"
#include "process/exit_status.h"
#include "process/standard_descriptors.h"
#include "support/output_file.h"
#include "support/quote.h"

namespace {

using namespace orvane;

// Everything written to standard output has reached it; OutputError when not.
void FinishStandardOutput() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    throw OutputError("cannot write standard output: " +
                      std::string(std::strerror(errno != 0 ? errno : EIO)));
}

int RunCommandLine(Arguments &arguments, int argc, char **argv) {
  if (const std::optional<int> done = ParseCommandLine(argc, argv, arguments)) {
    FinishStandardOutput();
    return *done;
  }
  if (arguments.action.by_itself != nullptr) {
    const int status = arguments.action.by_itself(arguments);
    FinishStandardOutput();
    return status;
  }

  // The validator runs the module in processes of its own; every other
  // command runs it here, and reports its crash.
  HostedModule hosted(arguments.folder, arguments.host);
  InstallCrashReport(arguments.program);
  hosted.LoadAndStart();
  hosted.Doing("the " + arguments.command + " command");
  const int status = arguments.action.on_module(hosted.module(), arguments);
  // What the command wrote reaches its target before the module's end
  // prints what it left.
  FinishStandardOutput();
  return hosted.End() ? status : StatusCode(ExitStatus::Unusable);
}

// Every usage error ends with where its help is.
int Run(int argc, char **argv) {
  Arguments arguments;
  try {
    return RunCommandLine(arguments, argc, argv);
  } catch (const UsageError &error) {
    throw UsageError(std::string(error.what()) + " " + HelpHint(arguments.command));
  }
}

} // namespace

int main(int argc, char **argv) {
  // First of all, before a module can change it: the mask new files get
  // their permissions from.
  KeepStartingUmask();
#ifdef _WIN32
  // Answers are bytes, the same on every platform: no CR before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
#else
  // A file grown past the size limit (ulimit -f) fails its write instead of
  // ending the process, so that the half-written temporary file is removed
  // and the error names the file.
  signal(SIGXFSZ, SIG_IGN);
  if (!OpenClosedStandardDescriptors()) {
    const char message[] = "orvane-host: cannot open /dev/null for a closed standard descriptor\n";
    const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    return StatusCode(ExitStatus::Unusable);
  }
#endif
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc &) {
    std::fflush(stdout);
    std::fputs("orvane-host: out of memory\n", stderr);
    return StatusCode(ExitStatus::Unusable);
  } catch (const std::exception &error) {
    std::fflush(stdout);
    std::fprintf(stderr, "orvane-host: %s\n", Escaped(error.what()).c_str());
    return StatusCode(ExitStatus::Unusable);
  }
}
