/*
 * Runs shell commands for the tests, builds the command lines they use and checks what comes back,
 * and lays out temporary files and plug-in copies. Command text comes from Host, SkipOption and
 * WaitForFile; RunCommand passes it to the shell with its streams redirected to files, and the
 * Expect functions judge the resulting status and error text. Folder paths come from build-time
 * macros, so a folder may be configured yet lack its module. Expectations are recorded as gtest
 * failures, while a module or scratch folder that cannot be set up throws.
 */
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "shader/fresnel_shader.h"
#include "support/bits.h"
#include "validate/checks/all_checks.h"

namespace orvane::test {

namespace fs = std::filesystem;

std::string BuiltPluginFolder() { return ORVANE_TEST_PLUGIN_DIR; }

std::string ShowDouble(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (%a)", x, x);
  return text;
}

::testing::AssertionResult SameDouble(double expected, double seen) {
  // Comparing bits tells 0.0 from -0.0 and accepts a NaN with the same payload, neither of which
  // == would do.
  if (Bits(expected) == Bits(seen)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << ShowDouble(expected) << ", saw " << ShowDouble(seen);
}

namespace {

// folder, when it holds the macOS module file: "" otherwise.
std::string HoldingMacOSModule(const std::string &folder) {
  std::error_code error;
  // With the error code given, a missing path counts as no file instead of throwing.
  return !folder.empty() && fs::is_regular_file(folder + "/" + kMacOSModule, error) ? folder : "";
}

} // namespace

std::string MacOSFolder() { return HoldingMacOSModule(ORVANE_TEST_MACOS_FOLDER); }

std::string UnstrippedMacOSFolder() { return HoldingMacOSModule(ORVANE_TEST_MACOS_UNSTRIPPED_FOLDER); }

std::string PackageFolder() {
  const std::string folder = MacOSFolder();
  return folder.find("/package/") == std::string::npos ? "" : folder;
}

std::string HostCommand() {
  // ctest tells each test its label (tests/CMakeLists.txt): a unit test runs
  // in this process alone.
  const char *label = std::getenv("ORVANE_TEST_LABEL");
  // ADD_FAILURE does not return, so the test is marked failed but still gets a usable path.
  if (label != nullptr && std::string(label) == "unit")
    ADD_FAILURE()
        << "a test labelled unit runs the built host; name it in ORVANE_HOST_TESTS (tests/CMakeLists.txt)";
  return ORVANE_TEST_HOST_EXE;
}

std::string Host(const std::string &arguments) { return HostCommand() + " " + arguments; }

std::string Fixture(const std::string &name) { return std::string(ORVANE_TEST_FIXTURES_DIR) + "/" + name; }

// Only the path is made here, not the file; whoever writes it also removes it.
std::string TempFile(const std::string &name) {
  return (fs::temp_directory_path() / ("orvane-test-" + std::to_string(getpid()) + "-" + name)).string();
}

void ExpectUsageError(const CommandResult &result, const std::string &error) {
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(error + "\n", result.err);
}

std::string HelpHint(const std::string &command) {
  return " (try orvane-host " + (command.empty() ? "" : command + " ") + "--help)";
}

void ExpectUsageErrors(const std::vector<UsageCase> &cases, const std::string &prefix,
                       const std::function<CommandResult(const std::string &)> &run) {
  for (const UsageCase &c : cases) {
    SCOPED_TRACE(c.arguments);
    ExpectUsageError(run ? run(c.arguments) : RunCommand(Host(c.arguments)), prefix + c.error);
  }
}

std::string CheckHead(const std::string &id) {
  const auto *check = FindCheck(id);
  if (check == nullptr) {
    ADD_FAILURE() << "the validator has no check called " << id;
    return id;
  }
  return id + ": " + check->title;
}

// The leading space lets the result be appended straight to other arguments. In a hosted build
// "registration" gives " --skip registration,module-imports"; otherwise " --skip registration".
std::string SkipOption(const std::string &ids) {
  const std::string hosted = kImportsCheckRuns == 0 ? "module-imports" : "";
  const std::string all = ids + (!ids.empty() && !hosted.empty() ? "," : "") + hosted;
  return all.empty() ? "" : " --skip " + all;
}

// The subtracted one is module-imports, added back only where that check runs.
size_t ChecksOfABuiltModule() { return AllChecks().size() - 1 + kImportsCheckRuns; }

// 1200 sleeps of 0.1 s make the two minutes. The path stands in single quotes, so it must hold
// none itself, and the closing "; " lets another command follow directly.
std::string WaitForFile(const std::string &path) {
  return "n=0; while [ ! -s '" + path +
         "' ] && [ $n -lt 1200 ]; do sleep 0.1; n=$((n + 1)); done; mark=$(cat '" + path + "' 2>/dev/null); ";
}

void ExpectRefused(const CommandResult &result, const std::string &error) {
  EXPECT_EQ(2, result.status) << result.err;
  EXPECT_LE(Lines(result.err), 2u) << result.err;
  EXPECT_EQ(0u, result.err.find(error)) << result.err;
}

void Spill(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// For "loads (0.12 s)", open is 5, the loop checks "0.12" and "loads" is left. Searching from the
// end spares earlier parentheses, and a line ending in anything else, such as "(seed 1)", comes
// back whole.
std::string WithoutDuration(const std::string &line) {
  const size_t open = line.rfind(" (");
  if (open == std::string::npos || line.size() < open + 5 || line.compare(line.size() - 3, 3, " s)") != 0)
    return line;
  for (size_t i = open + 2; i < line.size() - 3; ++i)
    if (!(line[i] == '.' || (line[i] >= '0' && line[i] <= '9'))) return line;
  return line.substr(0, open);
}

size_t Lines(const std::string &text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string Slurp(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "orvane-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// folder_ is built from root_'s path, so root_ must stay declared first.
ScratchPlugin::ScratchPlugin() : folder_(root_.path() + "/orvane") {
  fs::copy(BuiltPluginFolder(), folder_, fs::copy_options::recursive);
}

void ScratchPlugin::Write(const std::string &relative, const std::string &text) const {
  const fs::path path = fs::path(folder_) / "res" / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void ScratchPlugin::Remove(const std::string &relative) const {
  fs::remove(fs::path(folder_) / "res" / relative);
}

std::unique_ptr<Module> StartedModule(const std::string &folder, HostOptions options) {
  std::unique_ptr<Module> module = Module::Load(folder, std::move(options));
  module->StartOrThrow();
  return module;
}

OrvVector Shade(const ShaderNode &node, const OrvLVector &normal, const OrvLVector &direction) {
  return ShadeSample(node, VolumeSample(0.0f, 0, normal, direction));
}

// The redirections are appended to the text, so in "a && b" they apply to b alone.
CommandResult RunCommand(const std::string &command_line, const std::string &input) {
  const fs::path dir = fs::temp_directory_path();
  // Files of this call's own, so that tests may run commands on many threads.
  static std::atomic<unsigned> calls{0};
  const std::string stem =
      (dir / ("orvane-cmd-" + std::to_string(getpid()) + "-" + std::to_string(calls++))).string();
  const std::string in = stem + ".in", out = stem + ".out", err = stem + ".err";
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // command starts.
  std::ofstream(in, std::ios::binary) << input;
  const std::string full = command_line + " <" + in + " >" + out + " 2>" + err;
  const int raw = std::system(full.c_str());
  CommandResult result;
  // -1 stands for a shell that did not exit normally, for instance one ended by a signal.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = Slurp(out);
  result.err = Slurp(err);
  fs::remove(in);
  fs::remove(out);
  fs::remove(err);
  return result;
}

} // namespace orvane::test
