// A module that crashes the command: one line on standard error naming the
// module file, what the host was doing with it and the signal (or, on
// Windows, the exception), a pointer to orvane-host validate, and exit
// status 3.
//
// The handler uses only what is safe in a signal handler: the line is made
// beforehand, whenever what the host does changes, and the handler writes it
// and ends the process. It catches faults that reach the process as a signal
// (a store through null, an illegal instruction, a division by zero, an
// abort); it cannot catch a module that hangs, that ends the process
// itself, or that corrupts memory without faulting. Under the sanitizers it
// is not installed: their own reports say more.
#ifndef ORVANE_HOST_CLI_CRASH_REPORT_H
#define ORVANE_HOST_CLI_CRASH_REPORT_H

#include <string>

namespace orvane {

// The exit status of a command whose module crashed.
constexpr int kCrashStatus = 3;

// Installs the handler.
void InstallCrashReport();

// From now on a crash is reported as of the module at path, in what the
// host is doing ("system init", "Output"), with folder as validate's.
void SetCrashContext(const std::string &path, const std::string &folder, const std::string &doing);

} // namespace orvane

#endif
