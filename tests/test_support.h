// What the tests share: the built plug-in folder, scratch copies of it, and
// bit-exact comparisons.
#ifndef ORVANE_TESTS_TEST_SUPPORT_H
#define ORVANE_TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Xfresnel.h"
#include "orvane_abi.h"
#include "runtime/module.h"
#include "runtime/shader_node.h"
#include "samples/sample_records.h"
#include "support/bits.h"

namespace orvane::test {

// The shader's facts as the tests name them: its plug-in id, and its
// parameters as the plug-in's own description header defines them.
constexpr int32_t kFresnelId = 1022669;
constexpr int32_t kIorId = FRESNEL_IOR;
constexpr int32_t kInvertId = FRESNEL_INVERT;

// The module's file on each platform, as the build names it.
inline const std::string kLinuxModule = ORVANE_TEST_MODULE_linux;
inline const std::string kMacOSModule = ORVANE_TEST_MODULE_macos;
inline const std::string kWindowsX64Module = ORVANE_TEST_MODULE_windows_x64;
inline const std::string kWindowsX86Module = ORVANE_TEST_MODULE_windows_x86;

// Why a test of the macOS module or of the package skips where there is none.
constexpr const char *kNoMacModule = "no macOS module was built (the default build makes it with clang, lld "
                                     "and llvm; the sanitizer builds and scripts/build --linux-only do not)";
constexpr const char *kNoPackage = "the package was not built (scripts/build makes it; the sanitizer builds "
                                   "and scripts/build --linux-only do not)";

// The folder that holds the macOS module, as the tests load it (the
// package's when there is one), and the folder of its build's unstripped
// copy: "" where this build configured none or its module file is not
// there (a build of the tests alone).
std::string MacOSFolder();
std::string UnstrippedMacOSFolder();
// The package's plug-in folder, where the package was built: "" otherwise.
std::string PackageFolder();

// A double in 17 significant digits, which read back to it, and in
// hexadecimal.
std::string ShowDouble(double x);
// The two doubles have the same bits; the failure shows both.
::testing::AssertionResult SameDouble(double expected, double seen);

// The plug-in folder the build laid out.
std::string BuiltPluginFolder();
// The orvane-host command the build made, and that command with arguments.
std::string HostCommand();
std::string Host(const std::string &arguments);
// The folder of one of the broken or hostile modules (fixtures/).
std::string Fixture(const std::string &name);
// A path in the temporary folder that names this test process and name.
std::string TempFile(const std::string &name);
// The whole of a file, or "" when it cannot be read.
std::string Slurp(const std::string &path);

// A fresh, empty temporary folder, removed with all it holds at the end of
// the test.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;
  const std::string &path() const { return path_; }

private:
  std::string path_;
};

// A copy of the built plug-in folder in a ScratchFolder, whose files a test
// may rewrite.
class ScratchPlugin {
public:
  ScratchPlugin();
  const std::string &folder() const { return folder_; }
  // Replaces (or creates) res/RELATIVE with text.
  void Write(const std::string &relative, const std::string &text) const;
  void Remove(const std::string &relative) const;

private:
  ScratchFolder root_;
  std::string folder_;
};

// The built module, loaded and started as a host starts it.
std::unique_ptr<Module> StartedModule(const std::string &folder = BuiltPluginFolder(),
                                      HostOptions options = {});

// One sample through a node's Output.
OrvVector Shade(const ShaderNode &node, const OrvLVector &normal, const OrvLVector &direction);

// What running a command gave.
struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs the shell command line, feeding it input; on any thread.
CommandResult RunCommand(const std::string &command_line, const std::string &input = "");
// A refused command line: exit status 2, and exactly error as its one line on
// standard error.
void ExpectUsageError(const CommandResult &result, const std::string &error);
// What a usage error of the command ends with: " (try orvane-host COMMAND
// --help)", or " (try orvane-host --help)" for "".
std::string HelpHint(const std::string &command);

// A command line that must be refused, and the one line it must say.
struct UsageCase {
  std::string arguments;
  std::string error;
};
// Runs each case's arguments through run (by default orvane-host with them)
// and expects its error, after prefix, as a usage error.
void ExpectUsageErrors(const std::vector<UsageCase> &cases, const std::string &prefix = "",
                       const std::function<CommandResult(const std::string &)> &run = {});

// validate's --timeout for a run whose checks all end: far more than any of
// them takes, however busy the machine and whatever a sanitizer costs, so
// that only a hang would reach it.
constexpr const char *kEndingTimeout = "300";
// validate's --timeout for a run in which a check hangs on purpose: the test
// waits it out, so it is short, but long enough for the module's load and
// start on a busy machine under a sanitizer, so that the hang is met in the
// step where the module hangs.
constexpr const char *kHangTimeout = "8";

// A sanitizer build's modules, the built one and the fixtures made from the
// plug-in's code, are built on the C runtime (ORVANE_HOSTED_MODULE) and so
// import from it by design, which module-imports fails. A run that holds
// them to every other check leaves that check out there: SkipOption gives
// validate's --skip with ids (a list, or "") and, in such a build,
// module-imports; "" where there is nothing to skip. kImportsCheckRuns is
// how many checks that leaves in (1 or 0), ChecksOfABuiltModule how many a
// full run holds such a module to.
constexpr size_t kImportsCheckRuns = ORVANE_TEST_HOSTED_MODULE ? 0 : 1;
std::string SkipOption(const std::string &ids = "");
size_t ChecksOfABuiltModule();

// A check's id and title as the validator's lines show them after the
// status ("loads: the module loads and exports c4d_main"), from its table of
// checks; a failure of the test, and the id alone, for an id it lacks.
std::string CheckHead(const std::string &id);

// A shell command that waits, for two minutes at most, until the file at
// path exists and is not empty (a fixture writes it whole, by a rename), and
// leaves what it holds in $mark: a state to wait for instead of a time.
std::string WaitForFile(const std::string &path);

// A refused run: exit status 2 and at most two lines on standard error, the
// first starting with error.
void ExpectRefused(const CommandResult &result, const std::string &error);

// Writes bytes as the whole of the file at path.
void Spill(const std::string &path, const std::string &bytes);
// How many line ends text holds.
size_t Lines(const std::string &text);
// A check's line of validate without the duration it ends with, " (0.12 s)".
std::string WithoutDuration(const std::string &line);

// The message of the E that body throws; a failure of the test, and "", when
// it throws none.
template <typename E, typename F> std::string ErrorOf(F body) {
  try {
    body();
  } catch (const E &error) {
    return error.what();
  }
  ADD_FAILURE() << "expected an error, but it was accepted";
  return "";
}

} // namespace orvane::test

#endif
