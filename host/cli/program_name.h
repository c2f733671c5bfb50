// How orvane-host names itself in the commands it prints for a user to run
// (the validator's "to run only what failed" line, the crash line): as it
// was run, argv[0], where the user's shell finds this very program by that
// name, and by its absolute path where it would not (argv[0] without a
// slash that PATH leads elsewhere or nowhere, a path that names another
// file, no argv[0] at all). On Windows, where cmd.exe looks in the working
// folder and PATH with the extensions of PATHEXT, always by its absolute
// path.
#ifndef ORVANE_HOST_CLI_PROGRAM_NAME_H
#define ORVANE_HOST_CLI_PROGRAM_NAME_H

#include <string>

namespace orvane {

// The program as a printed command names it, for argv0 as main was given it
// (null: none).
std::string ProgramName(const char *argv0);

} // namespace orvane

#endif
