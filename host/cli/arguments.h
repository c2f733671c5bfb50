// The values of orvane-host's options, checked and converted, each fault named
// in one line.
#ifndef ORVANE_HOST_CLI_ARGUMENTS_H
#define ORVANE_HOST_CLI_ARGUMENTS_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvane_abi.h"
#include "runtime/registry.h"

namespace orvane {

// A command line that cannot be run; ExitStatus::Unusable.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Input that cannot be read; ExitStatus::Unusable.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

double NumberArgument(const std::string &text, const std::string &option);
// An integer from min to max.
int32_t IntegerArgument(const std::string &text, const std::string &option, int32_t min, int32_t max);
// X,Y,Z.
OrvLVector VectorArgument(const std::string &text, const std::string &option);
// A comma-separated list of names, none of them empty; an error names the
// list as the option's help shows its value ("ID,...").
std::vector<std::string> ListArgument(const std::string &text, const std::string &option,
                                      const std::string &value);
// A comma-separated list of indices, each as a container stores it.
std::vector<float> IorListArgument(const std::string &text, const std::string &option);

// path made absolute against the working folder, as it is now, so that a
// module that moves the working folder cannot move what the host reads and
// writes; "-" (standard output) as it is. InputError when the working folder
// cannot be found.
std::string AbsolutePath(const std::string &path);

// Whether path names a terminal's device (/dev/tty, /dev/pts/3); false for
// anything else, and always on Windows.
bool NamesTerminal(const std::string &path);

// Says once per run, on standard error, which of the indices lie outside the
// limits the shader's description gives them: the host shades them as
// given, as the application does a value a script sets.
void WarnOfIorsOutsideLimits(const RegisteredShader &shader, const std::vector<float> &iors);

} // namespace orvane

#endif
