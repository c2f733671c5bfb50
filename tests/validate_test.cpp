// orvane-host validate on the built plug-in, and on broken plug-ins: each
// must fail the check that sees its fault, whether the module crashes, hangs
// or only misbehaves, and the run must finish with its summary and reports.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <thread>

#include "loader/elf_format.h"
#include "support/filtered_thread.h"
#include "support/sanitizers.h"
#include "test_support.h"
#include "validate/checks/all_checks.h"

namespace orvane::test {
namespace {

// The lines of text that start with prefix, a check's without its duration.
std::vector<std::string> LinesStartingWith(const std::string &text, const std::string &prefix) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) lines.push_back(WithoutDuration(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string LastLine(const std::string &text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// How a crash of the module reads. Under a sanitizer the sanitizer
// catches the fault in the check's process and ends it with its own exit
// status, which the validator reports as the module ending the process.
#if ORVANE_UNDER_SANITIZERS
const std::string kCrashed = "the module ended the process (exit status ";
#else
const std::string kCrashed = "the module crashed (SIG";
#endif

// The T at offset of bytes.
template <typename T> T Get(const std::string &bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

CommandResult Validate(const std::string &arguments) {
  return RunCommand(HostCommand() + " validate " + arguments);
}

// The checks a run skips because the system call filter cannot be had here
// (under ThreadSanitizer): the system call check, or none.
size_t SkippedForTheFilter() { return WhyNoSystemCallFilter() ? 1 : 0; }

// The SKIP lines of a run but the system call check's, where its filter
// cannot be had.
std::vector<std::string> SkippedButForTheFilter(const std::string &out) {
  const std::vector<std::string> skipped = LinesStartingWith(out, "SKIP ");
  if (SkippedForTheFilter() == 0) return skipped;
  std::vector<std::string> others;
  for (const std::string &line : skipped)
    if (line.rfind("SKIP " + CheckHead("no-system-call") + ": needs a system call filter", 0) != 0)
      others.push_back(line);
  return others;
}

// The summary of a run in which every one of checks passed, but the system
// call check where its filter cannot be had, which is skipped; at (" at
// strictness 5 (seed 1)") ends it.
std::string AllPassed(size_t checks, const std::string &at) {
  const size_t skipped = SkippedForTheFilter();
  return "validate: all " + std::to_string(checks - skipped) + " checks passed" +
         (skipped > 0 ? ", " + std::to_string(skipped) + " skipped," : "") + at;
}

// A run's two reports, base.json and base.xml, removed again at the end of
// the test, and read back: the JSON whole, and JUnit's one test suite.
class Reports {
public:
  explicit Reports(const std::string &base) : json_path_(base + ".json"), junit_path_(base + ".xml") {}
  ~Reports() {
    std::error_code ignored;
    std::filesystem::remove(json_path_, ignored);
    std::filesystem::remove(junit_path_, ignored);
  }
  Reports(const Reports &) = delete;
  Reports &operator=(const Reports &) = delete;

  // What asks validate for both.
  std::string Arguments() const { return " --json " + json_path_ + " --junit " + junit_path_; }
  nlohmann::json Json() const { return nlohmann::json::parse(Slurp(json_path_)); }
  // The suite, as pugixml parses it with options; an empty node, and a
  // failure of the test, when the file does not parse.
  pugi::xml_node Suite(unsigned options = pugi::parse_default) {
    const pugi::xml_parse_result parsed = junit_.load_file(junit_path_.c_str(), options);
    if (!parsed) {
      ADD_FAILURE() << junit_path_ << ": " << parsed.description();
      return {};
    }
    return junit_.child("testsuites").child("testsuite");
  }
  const std::string &junit_path() const { return junit_path_; }

private:
  std::string json_path_, junit_path_;
  pugi::xml_document junit_;
};

// 85,000 strings, each resource file under the size a resource file may
// have: the host reads each file once per check's process, so the hardest
// run passes at the default timeout (under a sanitizer, which costs what it
// costs, at the tests' timeout for checks that end).
TEST(Validate, LargeResourcesPassTheHardestRunInTime) {
  ScratchPlugin plugin;
  std::string header = "enum {\n  IDS_FRESNEL = 10000,\n",
              table = "STRINGTABLE {\n  IDS_FRESNEL \"Fresnel\";\n";
  for (int i = 0; i < 85000; ++i) {
    header += "A" + std::to_string(i) + ",\n";
    table += "A" + std::to_string(i) + " \"\";\n";
  }
  plugin.Write("c4d_symbols.h", header + "};\n");
  plugin.Write("strings_us/c4d_strings.str", table + "}\n");
#if ORVANE_UNDER_SANITIZERS
  const std::string timeout = std::string(" --timeout ") + kEndingTimeout;
#else
  const std::string timeout;
#endif
  const CommandResult result =
      Validate("--strictness 10 --plugin " + plugin.folder() + timeout + SkipOption());
  EXPECT_EQ(0, result.status) << result.out << result.err;
  EXPECT_EQ(AllPassed(ChecksOfABuiltModule(), " at strictness 10 (seed 1)"), LastLine(result.out))
      << result.out;
}

// Whether any process still carries mark in its environment.
bool AnyProcessMarked(const std::string &mark) {
  for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
    const std::string environment = Slurp(entry.path().string() + "/environ");
    if (environment.find(mark) != std::string::npos) return true;
  }
  return false;
}

// Modules that print, fork, daemonise, register under the host's feet or
// call the table where they may not get the verdicts their behaviour earns:
// the checks end with their children, a module's words never make a line of
// the validator's, and nothing a check started outlives it.
TEST(Validate, HostileModulesGetTheVerdictsTheyEarn) {
  const struct {
    const char *fixture;
    std::string arguments;
    int status;
    std::vector<std::string> lines; // lines the run must print, in order
  } cases[] = {
      {"register_in_init",
       "--only described-parameters,node-lifecycle,threads",
       0,
       {"PASS " + CheckHead("described-parameters"),
        "validate: all 3 checks passed at strictness 5 (seed 1)"}},
      {"noisy",
       "--only registration,release",
       1,
       {"PASS " + CheckHead("registration"), "    | PASS: injected by the module",
        "FAIL " + CheckHead("release") +
            ": expected nothing left allocated at the end, saw string \"\\nPASS: injected by the module\\n\" "
            "was not destroyed",
        "validate: 1 of 2 checks failed at strictness 5 (seed 1)"}},
      {"forks",
       std::string("--only loads,registration,node-lifecycle --timeout ") + kEndingTimeout,
       0,
       {"validate: all 3 checks passed at strictness 5 (seed 1)"}},
      {"late_calls",
       "--only registration",
       1,
       {"FAIL " + CheckHead("registration") +
        ": the host recorded: string_create from a thread other than the main thread"}},
      {"thread_calls",
       "--only quiet-render,loads",
       1,
       {"PASS " + CheckHead("loads"), "FAIL " + CheckHead("quiet-render") + ": "}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string mark = "ORVANE_TEST_MARK=" + std::to_string(getpid()) + "-" + c.fixture;
    const auto start = std::chrono::steady_clock::now();
    const CommandResult result = RunCommand("env " + mark + " " + HostCommand() + " validate --plugin " +
                                            Fixture(c.fixture) + " " + c.arguments);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(c.status, result.status) << result.out << result.err;
    size_t at = 0;
    for (const std::string &line : c.lines) {
      const size_t found = result.out.find(line, at);
      EXPECT_NE(std::string::npos, found) << "expected the line '" << line << "' in:\n"
                                          << result.out.substr(0, 4000);
      if (found != std::string::npos) at = found + line.size();
    }
    // Only the validator's own lines start a line; the module's are indented.
    for (const std::string &line : LinesStartingWith(result.out, "")) {
      const bool own = line.rfind("PASS ", 0) == 0 || line.rfind("FAIL ", 0) == 0 ||
                       line.rfind("SKIP ", 0) == 0 || line.rfind("    | ", 0) == 0 ||
                       line.rfind("validate: ", 0) == 0;
      EXPECT_TRUE(own) << line.substr(0, 200);
      EXPECT_LT(line.size(), 1300u);
      EXPECT_NE("PASS: injected by the module", line);
    }
    // The forks fixture's children sleep ten minutes: a run that waited for
    // them would take that long.
    EXPECT_LT(seconds, 300.0) << "each check ends when its process does";
    EXPECT_FALSE(AnyProcessMarked(mark)) << "a process the checks started outlived them";
  }
}

TEST(Validate, TheBuiltPluginPassesAtEveryStrictness) {
  for (const int strictness : {1, 2, 3, 5, 10}) {
    SCOPED_TRACE(strictness);
    const CommandResult result =
        Validate("--strictness " + std::to_string(strictness) + " --seed 7" + SkipOption());
    EXPECT_EQ(0, result.status) << result.out << result.err;
    EXPECT_TRUE(LinesStartingWith(result.out, "FAIL").empty()) << result.out;
    EXPECT_TRUE(SkippedButForTheFilter(result.out).empty()) << result.out;
    const size_t passed = LinesStartingWith(result.out, "PASS ").size(),
                 skipped = LinesStartingWith(result.out, "SKIP ").size();
    EXPECT_EQ("validate: all " + std::to_string(passed) + " checks passed" +
                  (skipped > 0 ? ", " + std::to_string(skipped) + " skipped," : "") + " at strictness " +
                  std::to_string(strictness) + " (seed 7)",
              LastLine(result.out));
  }
}

// In one process, for a debugger: the same verdicts, each line with its
// duration, the reports with theirs.
TEST(Validate, ChecksRunInProcessGiveTheSameVerdicts) {
  const std::string json_path = TempFile("in-process.json");
  const CommandResult apart = Validate("--strictness 3" + SkipOption());
  const CommandResult in_process = Validate("--strictness 3 --in-process --json " + json_path + SkipOption());
  EXPECT_EQ(0, in_process.status) << in_process.out << in_process.err;
  EXPECT_EQ(LinesStartingWith(apart.out, ""), LinesStartingWith(in_process.out, ""));
  const std::string first = in_process.out.substr(0, in_process.out.find('\n'));
  EXPECT_NE(first, WithoutDuration(first)) << "a check's line ends with its duration: " << first;
  const nlohmann::json json = nlohmann::json::parse(Slurp(json_path));
  for (const auto &check : json["checks"]) EXPECT_GE(check["duration"].get<double>(), 0.0);
  std::filesystem::remove(json_path);
}

TEST(Validate, StrictnessSelectsChecks) {
  const size_t quick = LinesStartingWith(Validate("--strictness 1" + SkipOption()).out, "PASS ").size();
  const std::string usual_run = Validate("--strictness 5" + SkipOption()).out;
  const size_t usual =
      LinesStartingWith(usual_run, "PASS ").size() + LinesStartingWith(usual_run, "SKIP ").size();
  EXPECT_TRUE(SkippedButForTheFilter(usual_run).empty()) << usual_run;
  const size_t all = LinesStartingWith(Validate("--list" + SkipOption()).out, "").size();
  EXPECT_LT(quick, usual);
  EXPECT_EQ(all, usual) << "every check runs at the default strictness";
}

TEST(Validate, BrokenPluginsFailTheCheckThatSeesTheFault) {
  ScratchPlugin empty_name;
  empty_name.Write("strings_us/c4d_strings.str", "STRINGTABLE { IDS_FRESNEL \"\"; }\n");
  ScratchPlugin bad_description;
  bad_description.Write("description/Xfresnel.res", "CONTAINER Xfresnel { NAME Xfresnel; BOOL }");
  const struct {
    const char *what;
    std::string folder;
    std::string failure;                  // the start of a FAIL line
    const char *timeout = kEndingTimeout; // kHangTimeout where the module hangs
  } cases[] = {
      {"an empty display name", empty_name.folder(),
       "FAIL " + CheckHead("registration") +
           ": expected a module that loads and starts, saw a module that registers no shader: string 10000, "
           "the display name, is empty"},
      {"a description that does not parse", bad_description.folder(),
       "FAIL " + CheckHead("registration") +
           ": expected a module that loads and starts, saw start answering 0 (register_description: " +
           bad_description.folder() +
           "/res/description/Xfresnel.res:1: expected the parameter's symbol, found '}')"},
      {"a module without c4d_main", Fixture("no_entry"),
       "FAIL " + CheckHead("loads") + ": expected a module that loads and starts, saw " +
           Fixture("no_entry") + "/no_entry.so does not export c4d_main"},
      {"a crash in start", Fixture("crash_in_start"), "FAIL " + CheckHead("registration") + ": " + kCrashed},
      {"a crash in Output", Fixture("crash_in_output"),
       "FAIL " + CheckHead("finite-output") + ": " + kCrashed},
      {"an endless loop in Output", Fixture("endless_output"),
       "FAIL " + CheckHead("finite-output") + ": no answer within " + kHangTimeout + " s", kHangTimeout},
      {"a double release", Fixture("double_release"),
       "FAIL " + CheckHead("registration") + ": the host recorded: mem_free: not memory of this host"},
      {"a null handle", Fixture("null_handle"),
       "FAIL " + CheckHead("registration") + ": the host recorded: string_length: null string"},
      {"a garbage Init answer", Fixture("garbage_init"),
       "FAIL " + CheckHead("node-lifecycle") + ": expected Init to answer 1, saw 2125315823"},
      {"a registration repeated", Fixture("double_register"),
       "FAIL " + CheckHead("registration") +
           ": the host recorded: register_plugin: plug-in id 1022669 is registered already"},
      {"a leak", Fixture("leak"),
       "FAIL " + CheckHead("release") +
           ": expected nothing left allocated at the end, saw 24 bytes allocated at "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult result =
        Validate("--strictness 3 --timeout " + std::string(c.timeout) + " --plugin " + c.folder);
    EXPECT_EQ(1, result.status) << result.out << result.err;
    const std::vector<std::string> failures = LinesStartingWith(result.out, "FAIL ");
    ASSERT_FALSE(failures.empty()) << result.out;
    EXPECT_EQ(0u, failures.front().find(c.failure)) << failures.front();
    EXPECT_EQ(0u, LastLine(result.out).find("validate: " + std::to_string(failures.size()) + " of "))
        << result.out;
    EXPECT_NE(std::string::npos, LastLine(result.out).find(" checks failed")) << LastLine(result.out);
    EXPECT_NE(std::string::npos, LastLine(result.out).find(" at strictness 3 (seed 1)"))
        << LastLine(result.out);
  }
}

// The line of the first check of a run that times out names the option that
// sets the time a check has; the lines after it, and the reports, do not.
TEST(Validate, TheFirstTimeoutNamesTheOptionThatSetsIt) {
  const std::string note = " (--timeout sets how long a check may take)";
  // Whatever step the short time ends, each check is timed out.
  const CommandResult result =
      Validate("--only finite-output,threads --timeout 2 --json - --plugin " + Fixture("endless_output"));
  EXPECT_EQ(1, result.status) << result.err;
  const std::vector<std::string> lines = LinesStartingWith(result.err, "FAIL ");
  ASSERT_EQ(2u, lines.size()) << result.err;
  EXPECT_EQ(0u, lines[0].find("FAIL " + CheckHead("finite-output") + ": no answer within 2 s")) << lines[0];
  EXPECT_NE(std::string::npos, lines[0].find(note)) << lines[0];
  EXPECT_EQ(0u, lines[1].find("FAIL " + CheckHead("threads") + ": no answer within 2 s")) << lines[1];
  EXPECT_EQ(std::string::npos, lines[1].find(note)) << lines[1];
  const nlohmann::json json = nlohmann::json::parse(result.out);
  for (const nlohmann::json &check : json["checks"])
    EXPECT_EQ(std::string::npos, check["message"].get<std::string>().find("--timeout")) << check;
}

// A module whose Output reaches the kernel (a lock it waits for, memory the
// C library maps, a write, a sleep, an allocation on a thread that has none
// yet, a write with the heap's lock held, which the check's process would
// wait for if it went on after the call) fails the system call check on
// every seed, naming the call and the samples line; the module that only
// allocates and takes a lock passes every other check.
TEST(Validate, AnOutputThatReachesTheKernelFailsNamingTheCall) {
  if (const std::optional<std::string> why = WhyNoSystemCallFilter()) GTEST_SKIP() << *why;
  const std::string head =
      "FAIL " + CheckHead("no-system-call") + ": expected no system call from Output, saw the system call ";
  const struct {
    const char *fixture;
    const char *call; // as the line names it, or the end of its name
  } cases[] = {
      {"output_waits_for_lock", "futex"},
      {"output_maps", "mmap"},
      {"output_writes", "write"},
      {"output_sleeps", "nanosleep"},
      {"output_allocates_and_locks", "mmap"},
      // Each sample renders with its own index and invert switch, so a call
      // made in some renders alone is trapped too.
      {"output_warns_out_of_range", "write"},
      {"output_holds_the_heap", "write"},
  };
  for (const auto &c : cases)
    for (int seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(std::string(c.fixture) + ", seed " + std::to_string(seed));
      const CommandResult result = Validate("--only no-system-call --seed " + std::to_string(seed) +
                                            " --plugin " + Fixture(c.fixture));
      EXPECT_EQ(1, result.status) << result.out << result.err;
      const std::vector<std::string> fails = LinesStartingWith(result.out, "FAIL ");
      ASSERT_EQ(1u, fails.size()) << result.out;
      EXPECT_EQ(0u, fails.front().find(head)) << fails.front();
      EXPECT_NE(std::string::npos,
                fails.front().find(std::string(c.call) + " during Output of the samples line '"))
          << fails.front();
    }
  // The whole run: the module links the C library, whose imports the
  // imports check names as well.
  const CommandResult whole = Validate("--plugin " + Fixture("output_allocates_and_locks"));
  const std::vector<std::string> fails = LinesStartingWith(whole.out, "FAIL ");
  ASSERT_EQ(2u, fails.size()) << whole.out;
  EXPECT_EQ(0u, fails.front().find(head)) << fails.front();
  EXPECT_EQ(0u, fails.back().find("FAIL " + CheckHead("module-imports") + ": ")) << fails.back();
  EXPECT_EQ(AllChecks().size() - 2, LinesStartingWith(whole.out, "PASS ").size()) << whole.out;
}

// Under the filter a crash and a hang of Output read as they do on any
// thread, naming the samples line; without it (--in-process) the check is
// skipped, saying why. (A sanitizer's report of the crash makes calls of its
// own, which the filter stops: the line then says so.)
TEST(Validate, TheSystemCallCheckSeesCrashesAndHangsAndSaysWhyItCannotRun) {
  const std::string line = " during Output of the samples line '1.6 0 0 0 1 0 0 -1'";
#if ORVANE_UNDER_SANITIZERS
  const std::string crashed = "";
#else
  const std::string crashed = kCrashed;
#endif
  const struct {
    const char *what;
    std::string arguments;
    std::string seen; // the line, but its duration
    int status;
    bool filtered; // whether it needs the filter
  } cases[] = {
      {"a crash", "--plugin " + Fixture("crash_in_output"),
       "FAIL " + CheckHead("no-system-call") + ": " + crashed, 1, true},
      {"a hang", "--timeout " + std::string(kHangTimeout) + " --plugin " + Fixture("endless_output"),
       "FAIL " + CheckHead("no-system-call") + ": no answer within " + kHangTimeout + " s", 1, true},
      {"no filter", "--in-process",
       "SKIP " + CheckHead("no-system-call") +
           ": needs a system call filter on the thread that runs Output: --in-process runs the checks "
           "without one",
       0, false},
  };
  const std::optional<std::string> why = WhyNoSystemCallFilter();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.filtered && why) continue;
    const CommandResult result = Validate("--only no-system-call " + c.arguments);
    EXPECT_EQ(c.status, result.status) << result.out << result.err;
    const std::vector<std::string> lines = LinesStartingWith(result.out, c.seen.substr(0, 5));
    ASSERT_EQ(1u, lines.size()) << result.out;
    EXPECT_EQ(0u, lines.front().find(c.seen)) << lines.front();
    if (c.filtered) {
      EXPECT_NE(std::string::npos, lines.front().find(line)) << lines.front();
    }
  }
}

// A module whose shading is wrong fails both checks that judge it, at every
// strictness that runs them, each naming a samples line that gives, pasted
// into samples, the grey the check saw; a grey that breaks no law (a zero of
// the other sign) fails the reference alone. One unit in the last place
// only at extreme lengths breaks the scale law.
TEST(Validate, WrongShadingFailsBothShadingChecksNamingALineThatShowsIt) {
  const struct {
    const char *fixture;
    std::string reference, laws; // the start of each check's fault; no laws fault: it passes
  } cases[] = {
      {"bright_reflectance",
       "expected the reference grey 0.053254444 for the samples line '1.6 0 0 0 1 0 0 -1', saw 0.058579892, "
       "1429539 units in the last place apart; ",
       "expected normal incidence to give ((n - 1)/(n + 1))^2 within 4 units in the last place, 0.05325444 "
       "for "
       "the samples line '1.6 0 0 0 1 0 0 -1', saw 0.058579892, "},
      {"white_back_faces",
       "expected the reference grey 0.053254444 for the samples line '1.6 0 0 0 -1 0 0 -1', saw 1, 36036267 "
       "units in the last place apart; ",
       "expected a back face to shade as its front face (the normal reversed) exactly, 0.053254444 (the grey "
       "of its front face, the samples line '1.6 0 0 0 1 0 0 -1') for the samples line '1.6 0 -0 -0 -1 0 0 "
       "-1', saw 1, "},
      {"nan_for_white",
       "expected the reference grey 1 for the samples line '1.6 0 1 0 0 0 0 -1', saw nan, not a number; ",
       "expected total internal reflection (n < 1 beyond the critical angle) to give 1 exactly, 1 for the "
       "samples line '0.5 0 0 0 1 0.5684408500451037 0 -0.8227241335952167', saw nan, not a number; "},
      {"negative_black",
       "expected the reference grey 0 for the samples line '1.6 1 1 0 0 0 0 -1', saw -0, a zero of the other "
       "sign; ",
       ""},
      {"one_unit_at_extremes",
       "expected the reference grey 0.084221005 for the samples line '1.6 0 1e+300 1e+300 1e+300 0 0 -1', "
       "saw "
       "0.08422101, 1 unit in the last place apart; ",
       "expected scaling the normal or the direction by a power of two, to lengths from subnormal to 2^1000, "
       "to change nothing beyond what rounding in double precision can move the grey, 0.053254444 (the grey "
       "unscaled, the samples line '1.6 0 0 0 -1 0 0 -1') for the samples line '1.6 0 0 0 "
       "-1.5274681817498023e-151 0 0 -1', saw 0.053254448, 1 unit in the last place apart; the exact grey is "
       "0.05325444 to 0.053254444, so the scaled sample is the one wrong"},
      {"reads_geometric_normal",
       "expected the reference grey 0.053254444 for the samples line '1.6 0 0 0 1 0 0 -1', saw 0.053361982, "
       "28867 units in the last place apart; ",
       "expected normal incidence to give ((n - 1)/(n + 1))^2 within 4 units in the last place, 0.05325444 "
       "for the samples line '1.6 0 0 0 1 0 0 -1', saw 0.053361982, "},
  };
  const std::string saw = "', saw ", line_start = "for the samples line '";
  for (const auto &c : cases) {
    for (const int strictness : {2, 5, 10}) {
      SCOPED_TRACE(std::string(c.fixture) + " at strictness " + std::to_string(strictness));
      const std::string plugin = " --plugin " + Fixture(c.fixture);
      const CommandResult result = Validate("--only fresnel-reference,fresnel-laws --strictness " +
                                            std::to_string(strictness) + plugin);
      EXPECT_EQ(1, result.status) << result.out << result.err;
      if (c.laws.empty()) {
        EXPECT_EQ(1u, LinesStartingWith(result.out, "PASS fresnel-laws: ").size()) << result.out;
      }
      for (const auto &[id, fault] :
           {std::pair{"fresnel-reference", c.reference}, std::pair{"fresnel-laws", c.laws}}) {
        if (fault.empty()) continue;
        const std::vector<std::string> fails =
            LinesStartingWith(result.out, std::string("FAIL ") + id + ": ");
        ASSERT_EQ(1u, fails.size()) << result.out;
        const std::string &fail = fails.front();
        EXPECT_NE(std::string::npos, fail.find(": " + fault)) << fail;
        const size_t end = fail.find(saw), start = fail.rfind(line_start, end);
        ASSERT_NE(std::string::npos, start) << fail;
        const std::string line = fail.substr(start + line_start.size(), end - start - line_start.size());
        const std::string seen =
            fail.substr(end + saw.size(), fail.find(',', end + saw.size()) - end - saw.size());
        const CommandResult samples = RunCommand(Host("samples" + plugin), line + "\n");
        EXPECT_EQ(0, samples.status) << samples.err;
        EXPECT_EQ(seen + " " + seen + " " + seen + "\n", samples.out) << line;
      }
    }
  }
}

// A fault that shows only when several nodes render at once, or only in
// what Output asks of the host, fails the check that sees it on every seed
// from 1 to 20: the one render's index shared by every node at the lowest
// strictness that runs the check, so does Output reading the node's
// container, and a cache of the last sample shared by every node at the
// default. The faults are caught while the threads call in turns, in the
// seed's order, and so name the same lines in every run.
TEST(Validate, FaultsOfNodesRenderingAtOnceFailOnEverySeed) {
  const std::string at_once =
      "expected each node's greys as it gives them alone, with 8 nodes rendering at once and Output "
      "called in turns from 3 threads in the seed's order, other nodes made and ended meanwhile, "
      "saw others from ";
  const struct {
    const char *fixture;
    const char *check;
    std::vector<int> strictness;
    std::string fault; // how the fault begins
  } cases[] = {
      {"shared_snapshot", "many-nodes", {2, 5}, at_once},
      {"last_sample_cache", "many-nodes", {5}, at_once},
      {"invert_from_container",
       "quiet-render",
       {2, 5},
       "expected no host call from Output, the node's container included, saw 2 calls (node_container, "
       "container_get_bool) from Output of the samples line '1.6 0 0 0 1 0 0 -1'"},
      // Each sample renders with its own index and invert switch, so a
      // container asked for in some renders alone is seen too.
      {"container_when_inverted",
       "quiet-render",
       {2, 5},
       "expected no host call from Output, the node's container included, saw 2 calls (node_container, "
       "container_get_bool) from Output of the samples line '1.6 1 0 0 1 0 0 -1'"},
      {"container_out_of_range",
       "quiet-render",
       {2, 5},
       "expected no host call from Output, the node's container included, saw 2 calls (node_container, "
       "container_get_real) from Output of the samples line '1e+20 0 0 0 1 0 0 -1'"},
  };
  for (const auto &c : cases)
    for (const int strictness : c.strictness)
      for (int seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(std::string(c.fixture) + " at strictness " + std::to_string(strictness) + ", seed " +
                     std::to_string(seed));
        const CommandResult result = Validate(
            std::string("--only ") + c.check + " --threads 3 --strictness " + std::to_string(strictness) +
            " --seed " + std::to_string(seed) + " --plugin " + Fixture(c.fixture));
        EXPECT_EQ(1, result.status) << result.out << result.err;
        const std::vector<std::string> fails =
            LinesStartingWith(result.out, "FAIL " + CheckHead(c.check) + ": ");
        ASSERT_EQ(1u, fails.size()) << result.out;
        EXPECT_EQ(0u, fails.front().find("FAIL " + CheckHead(c.check) + ": " + c.fault)) << fails.front();
      }
}

// Each node the fault shows on is named by a samples line of its own index
// and invert switch; pasted into samples, which renders one node alone, the
// line gives the grey the check names as the node's alone, not the one it
// saw with the other nodes rendering.
TEST(Validate, AFaultOfNodesAtOnceNamesALineForEachNode) {
  const std::string line_start = " for the samples line '", alone_start = "' (alone ";
  for (const char *fixture : {"shared_snapshot", "last_sample_cache"}) {
    SCOPED_TRACE(fixture);
    const std::string plugin = " --plugin " + Fixture(fixture);
    const CommandResult result = Validate("--only many-nodes --seed 4" + plugin);
    const std::vector<std::string> fails = LinesStartingWith(result.out, "FAIL many-nodes: ");
    ASSERT_EQ(1u, fails.size()) << result.out;
    const std::string &fail = fails.front();
    const size_t from = fail.find("saw others from ");
    ASSERT_NE(std::string::npos, from) << fail;
    const size_t named = std::stoul(fail.substr(from + 16));
    // Each node's entry: "SEEN for the samples line 'LINE' (alone GREY)".
    std::set<std::string> nodes;
    for (size_t at = fail.find(line_start, from); at != std::string::npos;
         at = fail.find(line_start, at + 1)) {
      const size_t seen_start = fail.rfind(' ', at - 1) + 1, line_end = fail.find(alone_start, at),
                   alone_end = fail.find(')', line_end);
      ASSERT_NE(std::string::npos, alone_end) << fail;
      const std::string seen = fail.substr(seen_start, at - seen_start),
                        line = fail.substr(at + line_start.size(), line_end - at - line_start.size()),
                        alone = fail.substr(line_end + alone_start.size(),
                                            alone_end - line_end - alone_start.size());
      EXPECT_NE(seen, alone) << line;
      nodes.insert(line.substr(0, line.find(' ', line.find(' ') + 1)));
      const CommandResult samples = RunCommand(Host("samples" + plugin), line + "\n");
      EXPECT_EQ(0, samples.status) << samples.err;
      EXPECT_EQ(alone + " " + alone + " " + alone + "\n", samples.out) << line;
    }
    EXPECT_EQ(named, nodes.size()) << "one line for each node, of its own index and invert switch: " << fail;
  }
}

// The one index shared by every node breaks no check that renders one node
// at a time, nor two of the same index: the check of many nodes alone sees
// it, already at strictness 2.
TEST(Validate, AnIndexSharedByEveryNodeFailsOnlyTheCheckOfManyNodes) {
  for (const int strictness : {2, 5}) {
    SCOPED_TRACE(strictness);
    const CommandResult result = Validate("--strictness " + std::to_string(strictness) + " --plugin " +
                                          Fixture("shared_snapshot") + SkipOption());
    const std::vector<std::string> fails = LinesStartingWith(result.out, "FAIL ");
    ASSERT_EQ(1u, fails.size()) << result.out;
    EXPECT_EQ(0u, fails.front().find("FAIL many-nodes: ")) << fails.front();
  }
}

// However many threads call, the built module gives each node its own
// greys, and the check ends.
TEST(Validate, ManyNodesPassOnAnyNumberOfThreads) {
  for (const int threads : {1, 2, 5, 64}) {
    SCOPED_TRACE(threads);
    const CommandResult result =
        Validate("--only many-nodes --strictness 3 --threads " + std::to_string(threads));
    EXPECT_EQ(0, result.status) << result.out << result.err;
    EXPECT_EQ("validate: the 1 check passed at strictness 3 (seed 1)", LastLine(result.out));
  }
}

// Faults of Output that a render meets and the host's records once hid: a
// ray read without looking whether there is one, the geometric normal read
// for the shading normal, a write into a record or past the colour. Each
// fails the run on every seed, the records' faults at strictness 2 as well,
// its first failing line naming the call, record or field, and the samples
// line that shows it.
struct RenderFault {
  const char *fixture;
  std::vector<int> strictnesses;
  std::string failure; // the start of the first FAIL line
};

// A fault as its test's name shows it: by its fixture.
void PrintTo(const RenderFault &fault, std::ostream *out) { *out << fault.fixture; }

class RenderFaults : public testing::TestWithParam<RenderFault> {};

TEST_P(RenderFaults, FailOnEverySeedNamingWhatShowsIt) {
  const RenderFault &c = GetParam();
  // Under the sanitizers, whose runs take many times as long, the first and
  // the last seed.
  const std::vector<int> seeds = ORVANE_UNDER_SANITIZERS ? std::vector<int>{1, 20} : [] {
    std::vector<int> all;
    for (int seed = 1; seed <= 20; ++seed) all.push_back(seed);
    return all;
  }();
  for (const int strictness : c.strictnesses) {
    for (const int seed : seeds) {
      SCOPED_TRACE("strictness " + std::to_string(strictness) + ", seed " + std::to_string(seed));
      const CommandResult result =
          Validate("--strictness " + std::to_string(strictness) + " --seed " + std::to_string(seed) +
                   " --plugin " + Fixture(c.fixture) + SkipOption());
      EXPECT_EQ(1, result.status) << result.out << result.err;
      const std::vector<std::string> failures = LinesStartingWith(result.out, "FAIL ");
      ASSERT_FALSE(failures.empty()) << result.out;
      EXPECT_EQ(0u, failures.front().find(c.failure)) << failures.front();
    }
  }
}

const std::string kLeftAlone =
    ": expected Output to leave the records it is handed as they were and write only its colour, saw it ";

INSTANTIATE_TEST_SUITE_P(
    Validate, RenderFaults,
    testing::Values(
        RenderFault{"unchecked_ray", {5}, "FAIL " + CheckHead("finite-output") + ": " + kCrashed},
        RenderFault{
            "reads_geometric_normal",
            {5},
            "FAIL " + CheckHead("fresnel-reference") +
                ": expected the reference grey 0.053254444 for the samples line '1.6 0 0 0 1 0 0 -1', saw "
                "0.053361982, 28867 units in the last place apart; "},
        RenderFault{
            "writes_channel_data",
            {2, 5},
            "FAIL " + CheckHead("finite-output") + kLeftAlone +
                "wrote into the channel data it was handed, at p.x to p.z (bytes 0 to 11), for the samples "
                "line '1.6 0 0 0 1 0 0 -1'"},
        RenderFault{
            "writes_volume_data",
            {2, 5},
            "FAIL " + CheckHead("finite-output") + kLeftAlone +
                "wrote into the volume data it was handed, at bumpn.z (bytes 64 to 71), for the samples "
                "line '1.6 0 0 0 5 0 0 -3'"},
        RenderFault{
            "writes_ray",
            {2, 5},
            "FAIL " + CheckHead("finite-output") + kLeftAlone +
                "wrote into the ray it was handed, at v.z (bytes 40 to 47), for the samples line '1.6 0 0 "
                "0 5 0 0 -3'"},
        RenderFault{
            "writes_past_colour",
            {2, 5},
            "FAIL " + CheckHead("finite-output") + kLeftAlone +
                "wrote past its colour, at bytes 12 to 15 from the colour's start, of which it owns 0 to "
                "11, for the samples line '1.6 0 0 0 1 0 0 -1'"}),
    [](const testing::TestParamInfo<RenderFault> &fault) { return std::string(fault.param.fixture); });

// A module whose Output allocates and takes a lock through the C library
// fails the check of what it imports on every seed, and at strictness 2,
// naming each function it imports with its library (the check of system
// calls sees what those calls make of the kernel).
TEST(Validate, AModuleThatImportsFailsTheImportsCheckOnEverySeed) {
  std::vector<std::pair<int, int>> runs = {{2, 1}}; // strictness, seed
  // Under the sanitizers, whose runs take many times as long, the first and
  // the last seed.
  for (int seed = 1; seed <= 20; ++seed)
    if (!ORVANE_UNDER_SANITIZERS || seed == 1 || seed == 20) runs.push_back({5, seed});
  for (const auto &[strictness, seed] : runs) {
    SCOPED_TRACE("strictness " + std::to_string(strictness) + ", seed " + std::to_string(seed));
    const CommandResult result =
        Validate("--strictness " + std::to_string(strictness) + " --seed " + std::to_string(seed) +
                 " --plugin " + Fixture("output_allocates_and_locks"));
    EXPECT_EQ(1, result.status) << result.out << result.err;
    const std::vector<std::string> fails =
        LinesStartingWith(result.out, "FAIL " + CheckHead("module-imports") + ": ");
    ASSERT_EQ(1u, fails.size()) << result.out;
    EXPECT_NE(std::string::npos, fails.front().find(": expected no import (the contract's modules have none"))
        << fails.front();
    for (const char *named : {" malloc", " pthread_mutex_lock", "it links ", "libc.so.6"})
      EXPECT_NE(std::string::npos, fails.front().find(named)) << named << " in " << fails.front();
  }
}

// The built module with its dynamic segment's program header written over
// another one that the loader does without (a note): the loader takes the
// last of the two, and the reader of imports refuses a second one.
std::string WithASecondDynamicSegment(std::string bytes, std::string &error) {
  using namespace elf;
  const Elf64_Ehdr header = Get<Elf64_Ehdr>(bytes, 0);
  std::optional<unsigned> dynamic, note;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    const uint32_t type = Get<Elf64_Phdr>(bytes, header.e_phoff + i * sizeof(Elf64_Phdr)).p_type;
    if (type == PT_DYNAMIC) dynamic = i;
    if (type == 4 /* PT_NOTE */ && !note) note = i;
  }
  if (!dynamic || !note) return "";
  const Elf64_Phdr copy = Get<Elf64_Phdr>(bytes, header.e_phoff + *dynamic * sizeof(Elf64_Phdr));
  std::memcpy(&bytes[header.e_phoff + *note * sizeof(Elf64_Phdr)], &copy, sizeof copy);
  error = "the ELF file has a second dynamic segment in program header " +
          std::to_string(std::max(*dynamic, *note)) + ", after the one in program header " +
          std::to_string(std::min(*dynamic, *note));
  return bytes;
}

// A file that no loader takes fails the check that loads it first, once;
// one that only the reader of imports refuses fails the imports check,
// saying why.
TEST(Validate, AModuleFileWhoseImportsCannotBeReadIsOneFailure) {
  ScratchPlugin garbage, two_dynamic;
  Spill(garbage.folder() + "/" + kLinuxModule, std::string(4096, 'x'));
  const CommandResult whole = Validate("--plugin " + garbage.folder());
  EXPECT_EQ(1, whole.status) << whole.out;
  EXPECT_EQ(1u, LinesStartingWith(whole.out, "FAIL ").size()) << whole.out;
  EXPECT_EQ(0u, LinesStartingWith(whole.out, "FAIL ").front().find("FAIL " + CheckHead("loads")))
      << whole.out;
  EXPECT_EQ(1u,
            LinesStartingWith(whole.out, "SKIP " + CheckHead("module-imports") +
                                             ": needs a module that loads, starts and registers its shader "
                                             "(see loads)")
                .size())
      << whole.out;
  const CommandResult alone = Validate("--only module-imports --plugin " + garbage.folder());
  EXPECT_EQ(1, alone.status) << alone.out;
  EXPECT_EQ(1u, LinesStartingWith(alone.out, "FAIL " + CheckHead("module-imports") +
                                                 ": expected a module that loads and starts, saw ")
                    .size())
      << alone.out;

  std::string error;
  const std::string path = two_dynamic.folder() + "/" + kLinuxModule;
  const std::string damaged = WithASecondDynamicSegment(Slurp(path), error);
  if (damaged.empty()) GTEST_SKIP() << "the built module has no note to write over";
  Spill(path, damaged);
  const CommandResult refused = Validate("--only loads,module-imports --plugin " + two_dynamic.folder());
  EXPECT_EQ(1, refused.status) << refused.out;
  EXPECT_EQ(1u, LinesStartingWith(refused.out, "PASS " + CheckHead("loads")).size()) << refused.out;
  EXPECT_EQ(1u, LinesStartingWith(refused.out,
                                  "FAIL " + CheckHead("module-imports") +
                                      ": expected a module file whose imports can be read, saw " + error)
                    .size())
      << refused.out;
}

// The crash of a ray read without looking names the sample whose ray is
// null, in every check that calls Output; pasted into samples, the line
// crashes it again.
TEST(Validate, ARayReadWithoutLookingNamesTheSampleWithoutOne) {
  const std::string folder = Fixture("unchecked_ray");
  const CommandResult result = Validate("--plugin " + folder + SkipOption());
  const std::vector<std::string> failures = LinesStartingWith(result.out, "FAIL ");
  ASSERT_FALSE(failures.empty()) << result.out;
  for (const std::string &failure : failures) {
#if ORVANE_UNDER_SANITIZERS
    // Under the system call filter, the sanitizer's own report of the fault
    // is stopped at its first call, which the line names instead.
    if (failure.rfind("FAIL " + CheckHead("no-system-call") + ": ", 0) == 0) continue;
#endif
    EXPECT_NE(std::string::npos, failure.find(kCrashed)) << failure;
  }
  for (const std::string &failure : failures)
    EXPECT_NE(std::string::npos, failure.find(" during Output of the samples line '1.6 0 0 0 1 none'"))
        << failure;
  const int again = RunCommand(Host("samples --plugin " + folder), "1.6 0 0 0 1 none\n").status;
#if ORVANE_UNDER_SANITIZERS
  EXPECT_NE(0, again);
#else
  EXPECT_EQ(3, again);
#endif
}

// InitRender is handed the render's set-up, and null too: a node's first
// render has one, so a check of one render passes a module that reads it
// without looking, and its second has none, which crashes it; samples, whose
// renders all have one, shades with it.
TEST(Validate, InitRenderIsHandedTheSetUpAndNullInTurn) {
  const std::string folder = Fixture("unchecked_render_setup");
  const CommandResult result = Validate("--only node-lifecycle,finite-output --plugin " + folder);
  EXPECT_EQ(1u, LinesStartingWith(result.out, "PASS " + CheckHead("finite-output")).size()) << result.out;
  const std::vector<std::string> failures = LinesStartingWith(result.out, "FAIL ");
  ASSERT_EQ(1u, failures.size()) << result.out;
  EXPECT_EQ(0u, failures.front().find("FAIL " + CheckHead("node-lifecycle") + ": " + kCrashed))
      << failures.front();
  EXPECT_NE(std::string::npos, failures.front().find(" during InitRender")) << failures.front();
  const CommandResult samples = RunCommand(Host("samples --plugin " + folder), "1.6 0 0 0 1 0 0 -1\n");
  EXPECT_EQ(0, samples.status) << samples.err;
  EXPECT_EQ("0.053254444 0.053254444 0.053254444\n", samples.out);
}

// One fault, one failure: a leak fails only the check that judges what is
// left at unload; a module that cannot be loaded, or cannot register its
// shader, fails the check that meets it first, every later check that needs
// what is missing is skipped pointing to that one, and the others still run.
TEST(Validate, OneFaultIsOneFailure) {
  ScratchPlugin empty_name, no_resources, bad_description;
  empty_name.Write("strings_us/c4d_strings.str", "STRINGTABLE { IDS_FRESNEL \"\"; }\n");
  std::filesystem::remove_all(no_resources.folder() + "/res");
  bad_description.Write("description/Xfresnel.res", "CONTAINER Xfresnel { NAME Xfresnel; BOOL }");
  const struct {
    const char *what;
    std::string arguments;
    std::string failure; // the one FAIL line starts with it
    size_t passed;       // the checks that run without what is missing
  } cases[] = {
      // Each runs the checks its module is held to (SkipOption).
      {"a leak", "--plugin " + Fixture("leak") + SkipOption(),
       "FAIL release: ", ChecksOfABuiltModule() - 1 - SkippedForTheFilter()},
      // The module's imports are read from its file, whatever else is missing.
      {"a module without c4d_main", "--plugin " + Fixture("no_entry") + SkipOption(),
       "FAIL " + CheckHead("loads") + ": expected a module that loads and starts, saw ", kImportsCheckRuns},
      {"an empty display name", "--plugin " + empty_name.folder() + SkipOption(),
       "FAIL " + CheckHead("registration") +
           ": expected a module that loads and starts, saw a module that registers no shader: string 10000, "
           "the display name, is empty",
       5 + kImportsCheckRuns},
      {"no res/", "--plugin " + no_resources.folder() + SkipOption(),
       "FAIL " + CheckHead("registration") +
           ": expected a module that loads and starts, saw no res/ beside the module",
       4 + kImportsCheckRuns},
      {"a description that does not parse", "--plugin " + bad_description.folder() + SkipOption(),
       "FAIL " + CheckHead("registration") +
           ": expected a module that loads and starts, saw start answering 0 (register_description: ",
       5 + kImportsCheckRuns},
      {"a start that crashes", "--plugin " + Fixture("crash_in_start") + SkipOption(),
       "FAIL " + CheckHead("registration") + ": " + kCrashed, 5 + kImportsCheckRuns},
      // Whichever check meets the fault first owns it.
      {"an empty display name, with the registration left out",
       SkipOption("registration") + " --plugin " + empty_name.folder(),
       "FAIL " + CheckHead("described-parameters") +
           ": expected a module that loads and starts, saw a module that registers no shader: string 10000, "
           "the display name, is empty",
       5 + kImportsCheckRuns},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult result = Validate(c.arguments);
    EXPECT_EQ(1, result.status) << result.out << result.err;
    const std::vector<std::string> fails = LinesStartingWith(result.out, "FAIL ");
    ASSERT_EQ(1u, fails.size()) << result.out;
    EXPECT_EQ(0u, fails.front().find(c.failure)) << fails.front();
    const std::string owner = fails.front().substr(5, fails.front().find(':') - 5);
    for (const std::string &line : SkippedButForTheFilter(result.out))
      EXPECT_NE(std::string::npos,
                line.find(": needs a module that loads, starts and registers its shader (see " + owner + ")"))
          << line;
    EXPECT_EQ(c.passed, LinesStartingWith(result.out, "PASS ").size()) << result.out;
  }
}

// The action sequence that went wrong, in words, up to the step where the
// answer differed, with what the table expected there.
TEST(Validate, ActionOrdersNameTheStepThatDiffered) {
  const CommandResult result =
      Validate("--only action-orders --strictness 1 --plugin " + Fixture("late_calls"));
  EXPECT_EQ(1, result.status) << result.out;
  EXPECT_EQ(
      std::vector<std::string>{"FAIL " + CheckHead("action-orders") +
                               ": expected start to answer 1 at step 6 (message 2, action 5, system init, "
                               "start, system init, start), saw 0"},
      LinesStartingWith(result.out, "FAIL "));
}

// What the line that runs again what failed starts with.
const std::string kRerunLead = "validate: to run only what failed: ";

// A word as a POSIX shell reads it back.
std::string ShellQuoted(const std::string &word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A failing sample is quoted as the line `samples` reproduces it from, with
// the invert switch the check used; and the run ends with the command that
// runs only what failed, which runs as printed from a shell, even from a
// folder whose name a shell would otherwise take apart.
TEST(Validate, AFailureSaysHowToReproduceItAndRunItAgain) {
  const std::string root = TempFile("it's a $(folder) `x`");
  const std::string folder = root + "/ignore invert";
  std::filesystem::create_directories(root);
  std::filesystem::copy(Fixture("ignore_invert"), folder, std::filesystem::copy_options::recursive);
  const std::string plugin = " --plugin " + ShellQuoted(folder);
  const CommandResult result = Validate("--only loads,fresnel-invert --strictness 3 --seed 9" + plugin);
  EXPECT_EQ(1, result.status) << result.out << result.err;
  const std::vector<std::string> fails = LinesStartingWith(result.out, "FAIL fresnel-invert: ");
  ASSERT_EQ(1u, fails.size()) << result.out;
  const std::string &fail = fails.front();
  const std::string before = "for the samples line '", after = "', saw ";
  const size_t start = fail.find(before), end = fail.find(after);
  ASSERT_NE(std::string::npos, start) << fail;
  ASSERT_NE(std::string::npos, end) << fail;
  const std::string line = fail.substr(start + before.size(), end - start - before.size());
  const std::string seen = fail.substr(end + after.size());
  EXPECT_EQ("1", line.substr(line.find(' ') + 1, 1))
      << "the line carries the invert the check used: " << line;
  const CommandResult samples = RunCommand(Host("samples" + plugin), line + "\n");
  EXPECT_EQ(0, samples.status) << samples.err;
  EXPECT_EQ(seen + " " + seen + " " + seen + "\n", samples.out) << line;

  const std::vector<std::string> rerun = LinesStartingWith(result.out, kRerunLead);
  ASSERT_EQ(1u, rerun.size()) << result.out;
  const std::string prefix = kRerunLead + HostCommand() + " validate ";
  ASSERT_EQ(0u, rerun.front().find(prefix)) << rerun.front();
  EXPECT_NE(std::string::npos, rerun.front().find("--only fresnel-invert --plugin ")) << rerun.front();
  EXPECT_NE(std::string::npos, rerun.front().find(" --module ignore_invert")) << rerun.front();
  EXPECT_NE(std::string::npos, rerun.front().find(" --strictness 3 --seed 9")) << rerun.front();
  const CommandResult again = RunCommand(rerun.front().substr(kRerunLead.size()));
  EXPECT_EQ(1, again.status) << again.out << again.err;
  EXPECT_EQ(fails, LinesStartingWith(again.out, "FAIL ")) << again.out;
  EXPECT_TRUE(LinesStartingWith(again.out, "PASS ").empty()) << again.out;
  std::filesystem::remove_all(root);
}

// The plug-in folder moved away while a check hangs: the check that then
// fails for want of it is the host's error, naming the folder, and every
// check after it says that it did not run, and why; none blames the module
// for it. The hang itself is still the module's.
TEST(Validate, APluginFolderMovedAwayMidRunIsTheHostsError) {
  ScratchFolder scratch;
  const std::string folder = scratch.path() + "/K", mark = scratch.path() + "/in-output";
  std::filesystem::copy(Fixture("marked_hang"), folder, std::filesystem::copy_options::recursive);
  const CommandResult result = RunCommand(
      "{ env ORVANE_HOSTILE_MARK='" + mark + "' " + HostCommand() +
      " validate --only loads,finite-output,release,reload --timeout " + kHangTimeout + " --plugin '" +
      folder + "' & v=$!; " + WaitForFile(mark) + "mv '" + folder + "' '" + folder + "-moved'; wait $v; }");
  EXPECT_EQ(1, result.status) << result.out << result.err;
  const std::vector<std::string> expected = {
      "PASS " + CheckHead("loads"),
      "FAIL " + CheckHead("finite-output") + ": no answer within " + kHangTimeout + " s during Output of ",
      "ERROR " + CheckHead("release") + ": the host cannot run the check: the plug-in folder " + folder +
          " is gone, moved or removed during the run",
      "SKIP " + CheckHead("reload") + ": not run: the plug-in folder " + folder + " is gone (see release)",
  };
  const std::vector<std::string> lines = LinesStartingWith(result.out, "");
  ASSERT_GE(lines.size(), expected.size()) << result.out;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(0u, lines[i].find(expected[i])) << result.out;
  }
}

// A module file named like an option is given to --module as one word with
// its value, which the rerun command reads back as the module.
TEST(Validate, TheRunAgainLineTakesAModuleNamedLikeAnOption) {
  const std::string folder = TempFile("dashed");
  std::filesystem::copy(Fixture("ignore_invert"), folder, std::filesystem::copy_options::recursive);
  std::filesystem::rename(folder + "/ignore_invert.so", folder + "/-x.so");
  const CommandResult result =
      Validate("--only loads,fresnel-invert --strictness 3 --plugin " + folder + " --module=-x.so");
  EXPECT_EQ(1, result.status) << result.out << result.err;
  const std::vector<std::string> rerun = LinesStartingWith(result.out, kRerunLead);
  ASSERT_EQ(1u, rerun.size()) << result.out;
  EXPECT_NE(std::string::npos, rerun.front().find(" --module=-x.so ")) << rerun.front();
  const CommandResult again = RunCommand(rerun.front().substr(kRerunLead.size()));
  EXPECT_EQ(1, again.status) << rerun.front() << "\n" << again.err;
  EXPECT_EQ(LinesStartingWith(result.out, "FAIL "), LinesStartingWith(again.out, "FAIL ")) << again.out;
  std::filesystem::remove_all(folder);
}

// A plug-in folder and a module file named name (the module's with '_' for
// a backslash, which the host takes for a folder's separator), holding the
// module that ignores the invert switch: the folder, and the module's file
// name.
std::pair<std::string, std::string> IgnoreInvertNamed(const std::string &root, const std::string &name) {
  std::string module = name + ".so";
  std::replace(module.begin(), module.end(), '\\', '_');
  const std::string folder = root + "/" + name;
  std::filesystem::create_directories(folder);
  std::filesystem::copy(Fixture("ignore_invert"), folder, std::filesystem::copy_options::recursive);
  std::filesystem::rename(folder + "/ignore_invert.so", folder + "/" + module);
  return {folder, module};
}

// The command that runs again what failed runs as pasted into dash (the sh
// of Debian) and bash, from a plug-in folder and a module file named with
// what a shell would otherwise take apart: the same check fails, and
// nothing else runs. A name no pasted line carries safely (a line break,
// a tab, ESC, bytes that are not UTF-8) is said, and no command is printed.
// The JSON report holds the command as printed, and its words.
TEST(Validate, TheRunAgainLineRunsAsPastedWhateverTheNames) {
  for (const char *shell : {"dash", "bash"})
    if (RunCommand(std::string("command -v ") + shell).status != 0)
      GTEST_SKIP() << shell << " is not installed";
  const std::string root = TempFile("names");
  const struct {
    std::string name;
    std::string unpasteable; // why no line is shown, or ""
  } cases[] = {
      {"it's \"quoted\"", ""},
      {"two  spaces", ""},
      {"$(touch ran)", ""},
      {"`touch ran`", ""},
      {"caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5", ""},
      {"-x", ""},
      {"a;b&c|d>e<f", ""},
      {"*?[a] ~ #!{a,b} = x=y", ""},
      {"back\\slash $HOME %PATH% \\'", ""},
      {"line\nbreak", "a control character"},
      {"tab\there", "a control character"},
      {"esc\x1B[31mred", "a control character"},
      {"c1 \xC2\x9B", "a control character"},
      {"not utf-8 \xFF", "bytes that are not UTF-8"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(ShellQuoted(c.name));
    std::filesystem::remove_all(root);
    const auto [folder, module] = IgnoreInvertNamed(root, c.name);
    const std::string json_path = root + "/report.json";
    const std::string in_root = "cd " + ShellQuoted(root) + " && ";
    const CommandResult result =
        RunCommand(in_root + Host("validate --only fresnel-invert --plugin " + ShellQuoted(folder) +
                                  " --module=" + ShellQuoted(module) + " --json " + json_path));
    ASSERT_EQ(1, result.status) << result.out << result.err;
    const std::vector<std::string> fails = LinesStartingWith(result.out, "FAIL ");
    ASSERT_EQ(1u, fails.size()) << result.out;
    const std::vector<std::string> rerun = LinesStartingWith(result.out, kRerunLead);
    ASSERT_EQ(1u, rerun.size()) << result.out;
    const nlohmann::json json = nlohmann::json::parse(Slurp(json_path));
    ASSERT_TRUE(json["rerun_arguments"].is_array());
    EXPECT_EQ("--plugin", json["rerun_arguments"][4]);
    if (!c.unpasteable.empty()) {
      EXPECT_EQ(kRerunLead + "no command line can be shown, since the value of --plugin holds " +
                    c.unpasteable + "; run validate --only fresnel-invert with this run's other options",
                rerun.front());
      EXPECT_TRUE(json["rerun"].is_null());
      EXPECT_EQ(std::string::npos, result.out.find('\x1B')) << result.out;
      EXPECT_EQ(std::string::npos, result.out.find('\t')) << result.out;
      continue;
    }
    EXPECT_EQ(folder, json["rerun_arguments"][5]);
    const std::string command = rerun.front().substr(kRerunLead.size());
    EXPECT_EQ(command, json["rerun"]);
    Spill(root + "/rerun", command + "\n");
    for (const char *shell : {"dash", "bash"}) {
      SCOPED_TRACE(shell);
      const CommandResult again = RunCommand(in_root + shell + " ./rerun");
      EXPECT_EQ(1, again.status) << command << "\n" << again.out << again.err;
      EXPECT_EQ(fails, LinesStartingWith(again.out, "FAIL ")) << command << "\n" << again.out;
      EXPECT_FALSE(std::filesystem::exists(root + "/ran")) << command;
    }
  }
  std::filesystem::remove_all(root);
}

// The command names the program as it was run where the shell finds this
// program so (on PATH, or by a path), and by its absolute path where it
// would not (a name PATH does not lead to, a path that names another
// program): every way, it runs as pasted.
TEST(Validate, TheRunAgainLineNamesTheProgramAsItWasRun) {
  if (RunCommand("command -v bash").status != 0) GTEST_SKIP() << "bash is not installed";
  const std::filesystem::path host(HostCommand());
  const std::string folder = host.parent_path().string(), name = host.filename().string();
  const std::string absolute = std::filesystem::canonical(host).string();
  const struct {
    std::string where; // the working folder and PATH bash runs it with
    std::string how;   // how bash starts the program, its arguments after it
    std::string named;
  } cases[] = {
      {"PATH=" + folder + ":$PATH; ", name, name},
      {"cd " + folder + " && ", "./" + name, "./" + name},
      {"PATH=/nonexistent; ", "exec -a " + name + " " + HostCommand(), absolute},
      {"", "exec -a /bin/true " + HostCommand(), absolute},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.where + c.how);
    const std::string arguments = " validate --only fresnel-invert --plugin " + Fixture("ignore_invert");
    const CommandResult result = RunCommand("bash -c " + ShellQuoted(c.where + c.how + arguments));
    EXPECT_EQ(1, result.status) << result.out << result.err;
    const std::vector<std::string> rerun = LinesStartingWith(result.out, kRerunLead);
    ASSERT_EQ(1u, rerun.size()) << result.out;
    EXPECT_EQ(0u, rerun.front().find(kRerunLead + c.named + " validate ")) << rerun.front();
    // Pasted where the program ran, with the same PATH.
    const std::string command = rerun.front().substr(kRerunLead.size());
    const CommandResult again = RunCommand("bash -c " + ShellQuoted(c.where + command));
    EXPECT_EQ(1, again.status) << c.where + command << "\n" << again.err;
    EXPECT_EQ(LinesStartingWith(result.out, "FAIL "), LinesStartingWith(again.out, "FAIL ")) << again.out;
  }
}

// The options that shape a verdict are what the reports record and what the
// command that runs again what failed gives, alike: JSON with its values,
// JUnit with the same as properties (a flag true or false, an option
// without a value left out), the command those given or always named.
TEST(Validate, TheReportsAndTheRunAgainLineGiveTheSameOptions) {
  Reports reports(TempFile("options"));
  const struct {
    std::string arguments;
    nlohmann::json recorded; // what JSON records
    std::string rerun;       // the rerun's words after the module's
  } cases[] = {
      {"--strictness 2 --seed 4 --threads 3 --timeout 300 --host-version 11500",
       {{"host_version", 11500},
        {"strictness", 2},
        {"seed", 4},
        {"threads", 3},
        {"timeout", 300.0},
        {"in_process", false}},
       " --host-version 11500 --strictness 2 --seed 4 --threads 3 --timeout 300"},
      {"",
       {{"host_version", 11500},
        {"strictness", 5},
        {"seed", 1},
        {"threads", nullptr},
        {"timeout", 30.0},
        {"in_process", false}},
       " --strictness 5 --seed 1"},
      {"--in-process --seed 7",
       {{"host_version", 11500},
        {"strictness", 5},
        {"seed", 7},
        {"threads", nullptr},
        {"timeout", 30.0},
        {"in_process", true}},
       " --strictness 5 --seed 7 --in-process"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult result = Validate("--only loads,fresnel-invert --plugin " + Fixture("ignore_invert") +
                                          " " + c.arguments + reports.Arguments());
    EXPECT_EQ(1, result.status) << result.out << result.err;
    const nlohmann::json json = reports.Json();
    const pugi::xml_node suite = reports.Suite();
    ASSERT_TRUE(suite);
    const pugi::xml_node properties = suite.child("properties");
    for (const auto &[key, value] : c.recorded.items()) {
      SCOPED_TRACE(key);
      EXPECT_EQ(value, json[key]);
      const pugi::xml_node property = properties.find_child_by_attribute("property", "name", key.c_str());
      if (value.is_null()) {
        EXPECT_FALSE(property);
      } else {
        ASSERT_TRUE(property);
        // A number as the command line takes it: 20, not 20.0.
        const std::string text = value.is_number_float() ? std::to_string(value.get<int>()) : value.dump();
        EXPECT_EQ(text, property.attribute("value").value());
      }
    }
    const std::string module_words = " --plugin " + Fixture("ignore_invert") + " --module ignore_invert.so";
    const std::string command =
        kRerunLead + HostCommand() + " validate --only fresnel-invert" + module_words + c.rerun;
    EXPECT_EQ(std::vector<std::string>{command}, LinesStartingWith(result.out, kRerunLead));
    EXPECT_EQ(command.substr(kRerunLead.size()), json["rerun"]);
    EXPECT_EQ(command.substr(kRerunLead.size()),
              properties.find_child_by_attribute("property", "name", "rerun").attribute("value").value());
  }
}

// --host-version is the version every check loads the module at, and what
// the reports record: a newer host's passes; one the module refuses fails
// the first check that starts it, once, naming the answer and the version,
// and every later check that needs it started is skipped pointing there.
TEST(Validate, ChecksRunAtTheHostVersionGiven) {
  const std::string json_path = TempFile("version.json");
  const CommandResult newer =
      Validate("--strictness 2 --host-version 11600 --json " + json_path + SkipOption());
  EXPECT_EQ(0, newer.status) << newer.out;
  EXPECT_EQ(11600, nlohmann::json::parse(Slurp(json_path))["host_version"]);

  const CommandResult refused =
      Validate("--strictness 10 --host-version 0 --json " + json_path + SkipOption());
  EXPECT_EQ(1, refused.status) << refused.out;
  const std::vector<std::string> fails = LinesStartingWith(refused.out, "FAIL ");
  ASSERT_EQ(1u, fails.size()) << refused.out;
  const std::string id = fails.front().substr(5, fails.front().find(':') - 5);
  EXPECT_NE(std::string::npos, fails.front().find("expected a module that loads and starts, saw "))
      << fails.front();
  EXPECT_TRUE(fails.front().find("system init answering -3 at host version 0") != std::string::npos ||
              fails.front().find("refused system init (answer -3, host version 0)") != std::string::npos)
      << fails.front();
  for (const std::string &skip : LinesStartingWith(refused.out, "SKIP "))
    EXPECT_NE(std::string::npos, skip.find("(see " + id + ")")) << skip;
  // What passes needs no started module: loading, the refusals, and what
  // the module's file imports.
  for (const std::string &pass : LinesStartingWith(refused.out, "PASS "))
    EXPECT_TRUE(pass.find("PASS loads: ") == 0 || pass.find("PASS refuses-") == 0 ||
                pass.find("PASS module-imports: ") == 0)
        << pass;
  EXPECT_EQ(0, nlohmann::json::parse(Slurp(json_path))["host_version"]);
  EXPECT_EQ(0u, LastLine(refused.out).find("validate: 1 of ")) << refused.out;
  std::filesystem::remove(json_path);
}

// A module's texts, and the name of its folder, that hold every character
// XML 1.0 does not allow, and invalid UTF-8: both reports parse (the JUnit
// one as xmllint reads it), each such character one '?' in JUnit, and what
// XML allows (tab, line feed, carriage return, DEL, other text) read back as
// it was.
TEST(Validate, ReportsParseWhateverTheModulesTextsHold) {
  const std::string odd = "odd \xEF\xBF\xBE \xEF\xBF\xBF \xED\xA0\x80 \xED\xB0\x80 \xED\xA0\x80\xED\xB0\x80 "
                          "\x01\x08\x0B\x0C\x1B\x1F\x7F \t\n\r \xFF \xE2\x82";
  // As JUnit holds it: one '?' for each character XML does not allow, and
  // for each byte of no character.
  const std::string in_junit = "odd ? ? ? ? ?? ??????\x7F \t\n\r ? ??";
  const std::string root = TempFile("odd"), folder = root + "/" + odd;
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(folder);
  std::filesystem::copy(Fixture("odd_text"), folder, std::filesystem::copy_options::recursive);
  Reports reports(root + "/report");
  const CommandResult result = Validate("--only registration,described-parameters,release --plugin " +
                                        ShellQuoted(folder) + reports.Arguments());
  EXPECT_EQ(1, result.status) << result.out << result.err;
  EXPECT_EQ(2u, LinesStartingWith(result.out, "FAIL ").size()) << result.out;

  EXPECT_EQ(3u, reports.Json()["checks"].size());
  if (RunCommand("command -v xmllint").status == 0) {
    const CommandResult lint = RunCommand("xmllint --noout " + reports.junit_path());
    EXPECT_EQ(0, lint.status) << lint.err;
  }
  const pugi::xml_node suite = reports.Suite(pugi::parse_default & ~pugi::parse_eol);
  ASSERT_TRUE(suite);
  EXPECT_EQ(root + "/" + in_junit + "/odd_text.so",
            std::string(suite.child("properties")
                            .find_child_by_attribute("property", "name", "module")
                            .attribute("value")
                            .value()));
  const std::string release = suite.find_child_by_attribute("testcase", "name", "release")
                                  .child("failure")
                                  .attribute("message")
                                  .value();
  EXPECT_NE(std::string::npos, release.find("odd ? ? \\xED\\xA0\\x80")) << release;
  std::filesystem::remove_all(root);
}

// The summary's words for one check, --list with --only and --skip, and a
// module of another platform refused as every command refuses it.
TEST(Validate, SmallTextsReadAsSentences) {
  EXPECT_EQ("validate: the 1 check passed at strictness 5 (seed 1)", LastLine(Validate("--only loads").out));
  EXPECT_EQ("validate: the 1 check failed at strictness 5 (seed 1)",
            LastLine(Validate("--only release --plugin " + Fixture("leak")).out));
  const CommandResult list = Validate("--list --only loads,reload,release --skip reload");
  EXPECT_EQ(0, list.status);
  const std::vector<std::string> listed = LinesStartingWith(list.out, "");
  ASSERT_EQ(2u, listed.size()) << list.out;
  EXPECT_EQ(0u, listed[0].find("loads ")) << list.out;
  EXPECT_EQ(0u, listed[1].find("release ")) << list.out;
  ExpectUsageError(Validate("--list --only nope"),
                   "orvane-host: --only: no check is called 'nope' (see --list)" + HelpHint("validate"));

  ScratchPlugin plugin;
  // The head of a Windows module for a processor no host of this project is.
  std::string pe(0x48, '\0');
  pe[0] = 'M', pe[1] = 'Z', pe[0x3C] = 0x40;
  pe.replace(0x40, 6, std::string("PE\0\0\xC4\x01", 6));
  Spill(plugin.folder() + "/other.cdl", pe);
  const CommandResult info = RunCommand(Host("info --module other.cdl --plugin " + plugin.folder()));
  const CommandResult validate = Validate("--module other.cdl --plugin " + plugin.folder());
  EXPECT_EQ(2, info.status) << info.err;
  EXPECT_NE(std::string::npos, info.err.find("is a Windows (another processor) module")) << info.err;
  EXPECT_EQ(info.status, validate.status);
  EXPECT_EQ(info.err, validate.err);
  EXPECT_EQ("", validate.out);
}

// On a terminal the statuses are in colour, unless NO_COLOR is set or the
// terminal is a dumb one; with --failures-only only the lines that did not
// pass, and the summary.
TEST(Validate, StatusesInColourOnATerminalAndFailuresOnly) {
  if (RunCommand("command -v script").status != 0) GTEST_SKIP() << "script(1) is not installed";
  const std::string run = HostCommand() + " validate --only loads,release --plugin " + Fixture("leak");
  const CommandResult terminal = RunCommand("TERM=xterm script -qec " + ShellQuoted(run) + " /dev/null");
  EXPECT_NE(std::string::npos, terminal.out.find("\033[32mPASS\033[0m loads: ")) << terminal.out;
  EXPECT_NE(std::string::npos, terminal.out.find("\033[1;31mFAIL\033[0m release: ")) << terminal.out;
  for (const char *plain_terminal : {"TERM=xterm NO_COLOR=1", "TERM=dumb", "TERM=dumb NO_COLOR="}) {
    SCOPED_TRACE(plain_terminal);
    const CommandResult plain =
        RunCommand(std::string(plain_terminal) + " script -qec " + ShellQuoted(run) + " /dev/null");
    EXPECT_NE(std::string::npos, plain.out.find("PASS loads: ")) << plain.out;
    EXPECT_EQ(std::string::npos, plain.out.find('\033')) << plain.out;
  }
  EXPECT_EQ(std::string::npos, RunCommand(run).out.find('\033'));

  const CommandResult failures = RunCommand(run + " --failures-only");
  EXPECT_EQ(1, failures.status);
  const std::vector<std::string> lines = LinesStartingWith(failures.out, "");
  ASSERT_EQ(3u, lines.size()) << failures.out;
  EXPECT_EQ(0u, lines[0].find("FAIL release: ")) << failures.out;
  EXPECT_EQ(0u, lines[1].find(kRerunLead)) << failures.out;
  EXPECT_EQ("validate: 1 of 2 checks failed at strictness 5 (seed 1)", lines[2]);
}

TEST(Validate, ShaderChecksAreSkippedWithoutTheirParameters) {
  ScratchPlugin plugin;
  plugin.Write("description/Xfresnel.res", "CONTAINER Xfresnel { NAME Xfresnel; REAL FRESNEL_IOR { } }");
  plugin.Write("strings_us/description/Xfresnel.str", "STRINGTABLE Xfresnel { Xfresnel \"Fresnel\"; }");
  const CommandResult result = Validate("--strictness 2 --plugin " + plugin.folder() + SkipOption());
  EXPECT_EQ(0, result.status) << result.out;
  // Every check of strictness 2 that needs the two parameters, in the
  // table's order (which the lines keep below strictness 10).
  std::vector<std::string> skipped;
  for (const Check &check : AllChecks())
    if (check.level <= 2 && check.needs == Needs::FresnelParameters)
      skipped.push_back(std::string("SKIP ") + check.id + ": " + check.title +
                        ": needs a description that declares REAL FRESNEL_IOR and BOOL FRESNEL_INVERT");
  ASSERT_FALSE(skipped.empty());
  EXPECT_EQ(skipped, LinesStartingWith(result.out, "SKIP "));
  EXPECT_NE(std::string::npos,
            LastLine(result.out).find(", " + std::to_string(skipped.size()) + " skipped, at strictness 2"));
}

TEST(Validate, ChecksAreListedAndSelectedById) {
  const CommandResult list = Validate("--list" + SkipOption());
  EXPECT_EQ(0, list.status);
  const std::vector<std::string> lines = LinesStartingWith(list.out, "");
  ASSERT_GE(lines.size(), 10u);
  for (const std::string &line : lines) {
    SCOPED_TRACE(line);
    const std::string id = line.substr(0, line.find(' '));
    const CommandResult one = Validate("--only " + id + " --strictness 1");
    EXPECT_EQ(0, one.status) << one.out;
    // The system call check is skipped where its filter cannot be had.
    const std::string status = id == "no-system-call" && SkippedForTheFilter() > 0 ? "SKIP " : "PASS ";
    const std::vector<std::string> shown = LinesStartingWith(one.out, status);
    ASSERT_EQ(1u, shown.size()) << one.out;
    EXPECT_EQ(0u, shown.front().find(
                      status + id + ": " +
                      line.substr(line.find_first_not_of(' ', line.find_first_not_of(' ', id.size()) + 2))))
        << shown.front();
  }
  const CommandResult skipped = Validate("--strictness 1 --skip loads,registration");
  EXPECT_EQ(std::string::npos, skipped.out.find("exports c4d_main")) << skipped.out;
  EXPECT_EQ(std::string::npos, skipped.out.find("start registers")) << skipped.out;
}

TEST(Validate, BadSelectionsAndSetUpsGiveStatusTwo) {
  ExpectUsageErrors(
      {
          {"--strictness 11", "--strictness 11 is not between 1 and 10" + HelpHint("validate")},
          {"--only loads,nope", "--only: no check is called 'nope' (see --list)" + HelpHint("validate")},
          {"--skip nope", "--skip: no check is called 'nope' (see --list)" + HelpHint("validate")},
          {"--strictness 1 --skip loads,entry-answers,registration",
           "the selection leaves no check to run" + HelpHint("validate")},
          {"--timeout 0", "--timeout 0 must be more than 0 and at most 86400 seconds" + HelpHint("validate")},
          // A value of any length is cut where the line quotes it.
          {"--only loads," + std::string(100000, 'a'), "--only: no check is called '" + std::string(60, 'a') +
                                                           "...' (see --list)" + HelpHint("validate")},
          {"--skip " + std::string(100000, 'a'), "--skip: no check is called '" + std::string(60, 'a') +
                                                     "...' (see --list)" + HelpHint("validate")},
          {"--timeout " + std::string(100000, '9'), "--timeout " + std::string(60, '9') +
                                                        "... must be more than 0 and at most 86400 seconds" +
                                                        HelpHint("validate")},
          {"--run-check loads --result-handle x --result-token -",
           "--result-handle 'x' is not a handle" + HelpHint("validate")},
          {"--plugin /nonexistent/orvane",
           "plug-in folder /nonexistent/orvane does not exist or is not a folder"},
          {"--plugin " + Fixture(""), "no module (*.so) in plug-in folder " + Fixture("")},
      },
      "orvane-host: ", Validate);
}

TEST(Validate, ReportsShowEveryCheckAndTheFailure) {
  Reports reports(TempFile("report"));
  const CommandResult result =
      Validate("--strictness 2 --timeout " + std::string(kEndingTimeout) + " --seed 3 --plugin " +
               Fixture("crash_in_output") + reports.Arguments());
  EXPECT_EQ(1, result.status) << result.err;
  const nlohmann::json json = reports.Json();
  EXPECT_TRUE(json["complete"].get<bool>());
  EXPECT_EQ(2, json["strictness"]);
  EXPECT_EQ(3, json["seed"]);
  EXPECT_EQ(std::stod(kEndingTimeout), json["timeout"]);
  EXPECT_EQ(11500, json["host_version"]);
  EXPECT_EQ(Fixture("crash_in_output") + "/crash_in_output.so", json["module"]);
  const size_t lines =
      LinesStartingWith(result.out, "PASS ").size() + LinesStartingWith(result.out, "FAIL ").size();
  ASSERT_EQ(lines, json["checks"].size());
  bool crashed = false;
  for (const nlohmann::json &check : json["checks"]) {
    if (check["id"] != "finite-output") continue;
    crashed = true;
    EXPECT_EQ("crashed", check["status"]);
    EXPECT_EQ(0u, check["message"].get<std::string>().find(kCrashed));
    EXPECT_GE(check["duration"].get<double>(), 0.0);
  }
  EXPECT_TRUE(crashed) << json.dump();

  const pugi::xml_node suite = reports.Suite();
  ASSERT_TRUE(suite);
  EXPECT_EQ(lines, suite.attribute("tests").as_uint());
  const pugi::xml_node failure =
      suite.find_child_by_attribute("testcase", "name", "finite-output").child("failure");
  ASSERT_TRUE(failure);
  EXPECT_EQ(std::string("crashed"), failure.attribute("type").value());
  EXPECT_EQ(0u, std::string(failure.attribute("message").value()).find(kCrashed));
}

// validate run in the background on a module that hangs in Output, the
// validator sent signal once a check's process is in Output (the fixture
// leaves a file there), and waited for: its lines, and its exit status.
CommandResult RunUntilTheCheckHangs(const std::string &arguments, const std::string &signal) {
  const std::string mark = TempFile("in-output");
  std::filesystem::remove(mark);
  const CommandResult result =
      RunCommand("{ env ORVANE_HOSTILE_MARK='" + mark + "' " + HostCommand() + " validate --timeout " +
                 kEndingTimeout + " --plugin " + Fixture("marked_hang") + " " + arguments + " & v=$!; " +
                 WaitForFile(mark) + "kill -" + signal + " $v; wait $v; }");
  std::filesystem::remove(mark);
  return result;
}

TEST(Validate, AReportOfARunThatDiedReadsAsIncomplete) {
  // The validator is killed while a check hangs in Output: the reports it
  // leaves must not read as a pass.
  Reports reports(TempFile("died"));
  RunUntilTheCheckHangs("--only finite-output" + reports.Arguments(), "KILL");
  const nlohmann::json json = reports.Json();
  EXPECT_FALSE(json["complete"].get<bool>());
  EXPECT_TRUE(json["checks"].empty());
  const pugi::xml_node suite = reports.Suite();
  ASSERT_TRUE(suite);
  EXPECT_EQ(1u, suite.attribute("failures").as_uint());
  EXPECT_EQ(std::string("incomplete"), suite.find_child_by_attribute("testcase", "name", "complete")
                                           .child("failure")
                                           .attribute("type")
                                           .value());
}

// A run stopped by SIGTERM (or SIGINT) while a check hangs: the reports hold
// the checks that had run, and the one left out, still marked incomplete, as
// the failing samples' file is, and the run says so, counting the checks it
// was to run and giving the command that runs the checks it did not finish,
// the one it interrupted and those it never started, as the reports do.
TEST(Validate, AStoppedRunKeepsWhatItLearnt) {
  Reports reports(TempFile("stopped"));
  const ScratchFolder scratch;
  const std::string failures = scratch.path() + "/failures";
  const CommandResult result =
      RunUntilTheCheckHangs("--only loads,registration,messages,finite-output,release --skip messages=later" +
                                reports.Arguments() + " --save-failures " + failures,
                            "TERM");
  EXPECT_EQ(130, result.status) << result.out << result.err;
  EXPECT_EQ(
      0u,
      LastLine(result.out).find("validate: stopped during finite-output, after 2 of 4 checks had finished"))
      << result.out;
  const std::string lead = "validate: to run what did not finish: ";
  const std::vector<std::string> rerun = LinesStartingWith(result.out, lead);
  ASSERT_EQ(1u, rerun.size()) << result.out;
  const std::string command = rerun.front().substr(lead.size());
  EXPECT_EQ(0u, command.find(HostCommand() + " validate --only finite-output,release --plugin ")) << command;
  // What the command runs, as --list names it.
  const CommandResult listed = RunCommand(command + " --list");
  EXPECT_EQ(0, listed.status) << listed.err;
  std::vector<std::string> ids;
  for (const std::string &line : LinesStartingWith(listed.out, ""))
    ids.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ((std::vector<std::string>{"finite-output", "release"}), ids) << listed.out;
  const nlohmann::json json = reports.Json();
  EXPECT_FALSE(json["complete"].get<bool>());
  ASSERT_EQ(4u, json["checks"].size());
  EXPECT_EQ("skipped", json["checks"][0]["status"]);
  EXPECT_EQ("passed", json["checks"][1]["status"]);
  EXPECT_EQ("passed", json["checks"][2]["status"]);
  EXPECT_EQ("interrupted", json["checks"][3]["status"]);
  EXPECT_EQ(command, json["rerun"]);
  const pugi::xml_node suite = reports.Suite();
  ASSERT_TRUE(suite);
  EXPECT_TRUE(suite.find_child_by_attribute("testcase", "name", "loads"));
  EXPECT_TRUE(suite.find_child_by_attribute("testcase", "name", "complete").child("failure"));
  EXPECT_EQ(command, std::string(suite.child("properties")
                                     .find_child_by_attribute("property", "name", "rerun")
                                     .attribute("value")
                                     .value()));
  EXPECT_NE(std::string::npos,
            Slurp(failures).find("\n# the validator did not finish: this file is incomplete\n"));
}

// A report on standard output is written once, at the end: a stopped run
// ends there too, and writes it, marked incomplete, with the command that
// runs what it did not finish; the lines go to standard error.
TEST(Validate, AStoppedRunWritesItsReportOnStandardOutput) {
  const CommandResult result = RunUntilTheCheckHangs("--only loads,finite-output --json -", "INT");
  EXPECT_EQ(130, result.status) << result.err;
  const nlohmann::json json = nlohmann::json::parse(result.out, nullptr, false);
  ASSERT_FALSE(json.is_discarded()) << "standard output: '" << result.out << "'";
  EXPECT_FALSE(json["complete"].get<bool>());
  ASSERT_EQ(2u, json["checks"].size());
  EXPECT_EQ("interrupted", json["checks"][1]["status"]);
  const std::string lead = "validate: to run what did not finish: ";
  const std::vector<std::string> rerun = LinesStartingWith(result.err, lead);
  ASSERT_EQ(1u, rerun.size()) << result.err;
  EXPECT_EQ(rerun.front().substr(lead.size()), json["rerun"]);
}

// A check run in the validator's own process that hangs never sees a stop
// request, which no timeout backs: a second SIGTERM ends the validator as
// SIGTERM does. TERM is sent until the validator is gone, a minute at most,
// then KILL.
TEST(Validate, InProcessASecondStopRequestEndsAHangingRun) {
#if ORVANE_UNDER_THREAD_SANITIZER
  GTEST_SKIP() << "under ThreadSanitizer a caught signal waits for a module that never calls the runtime";
#endif
  const std::string mark = TempFile("in-process-hang");
  std::filesystem::remove(mark);
  const CommandResult result =
      RunCommand("{ env ORVANE_HOSTILE_MARK='" + mark + "' " + HostCommand() +
                 " validate --in-process --only finite-output --plugin " + Fixture("marked_hang") +
                 " & v=$!; " + WaitForFile(mark) +
                 "n=0; while [ $n -lt 600 ] && kill -TERM $v 2>/dev/null; do n=$((n+1)); sleep 0.1; done; "
                 "kill -KILL $v 2>/dev/null; wait $v; }");
  std::filesystem::remove(mark);
  EXPECT_EQ(128 + SIGTERM, result.status) << result.out << result.err;
}

TEST(Validate, AReportThatCannotBeWrittenFailsTheRun) {
  const CommandResult result = Validate("--strictness 1 --json /nonexistent/report.json");
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(0u, result.err.find("orvane-host: cannot write /nonexistent/report.json: ")) << result.err;
}

TEST(Validate, AModuleWithoutEntryIsRefusedByEveryCommand) {
  const std::string error = "orvane-host: " + Fixture("no_entry") + "/no_entry.so does not export c4d_main";
  for (const char *command :
       {"info", "sample --no-volume", "samples", "preview -o /dev/null", "curve --csv"}) {
    SCOPED_TRACE(command);
    ExpectUsageError(RunCommand(Host(std::string(command) + " --plugin " + Fixture("no_entry"))), error);
  }
  // The validator fails the check that loads it, and goes on.
  const CommandResult validate = Validate("--only loads --plugin " + Fixture("no_entry"));
  EXPECT_EQ(1, validate.status);
  EXPECT_NE(std::string::npos, validate.out.find("does not export c4d_main")) << validate.out;
}

// A run's report of every status agrees with its lines, its summary and its
// exit status: each check's line starts with its status's prefix, JUnit
// holds it in that status's element, the JSON summary counts what the lines
// show, and the run fails exactly when a check's status fails it, with 130
// when it was stopped.
void ExpectReportsAgree(const CommandResult &result, Reports &reports) {
  const struct {
    const char *status, *prefix, *junit; // junit: the element, or "" for none
    bool fails;
  } rows[] = {
      {"passed", "PASS ", "", false},
      {"failed", "FAIL ", "failure", true},
      {"crashed", "FAIL ", "failure", true},
      {"timed-out", "FAIL ", "failure", true},
      {"skipped", "SKIP ", "skipped", false},
      {"host-error", "ERROR ", "error", true},
      {"interrupted", "STOP ", "failure", true},
  };
  const nlohmann::json json = reports.Json();
  const pugi::xml_node suite = reports.Suite();
  ASSERT_TRUE(suite);
  const std::vector<std::string> lines = LinesStartingWith(result.out, "");
  size_t line = 0, failing = 0, failures = 0, errors = 0, skipped = 0, interrupted = 0;
  for (const nlohmann::json &check : json["checks"]) {
    const std::string id = check["id"], status = check["status"];
    SCOPED_TRACE(id + " " + status);
    const auto row =
        std::find_if(std::begin(rows), std::end(rows), [&](const auto &r) { return status == r.status; });
    ASSERT_NE(std::end(rows), row);
    while (line < lines.size() && lines[line].rfind("    | ", 0) == 0) ++line;
    ASSERT_LT(line, lines.size());
    EXPECT_EQ(0u, lines[line++].find(row->prefix + id + ": "));
    const pugi::xml_node testcase = suite.find_child_by_attribute("testcase", "name", id.c_str());
    ASSERT_TRUE(testcase);
    if (*row->junit == '\0') {
      EXPECT_FALSE(testcase.first_child());
    } else {
      EXPECT_TRUE(testcase.child(row->junit));
      if (std::string(row->junit) != "skipped") {
        EXPECT_EQ(status, testcase.child(row->junit).attribute("type").value());
      }
    }
    failing += row->fails;
    failures += std::string(row->junit) == "failure";
    errors += std::string(row->junit) == "error";
    skipped += std::string(row->junit) == "skipped";
    interrupted += status == "interrupted";
    EXPECT_EQ(
        json["summary"][status].get<size_t>(),
        static_cast<size_t>(std::count_if(json["checks"].begin(), json["checks"].end(),
                                          [&](const nlohmann::json &c) { return c["status"] == status; })));
  }
  // A run that did not end, stopped, holds one failure more: its testcase
  // "complete".
  EXPECT_EQ(failures + (json["complete"].get<bool>() ? 0 : 1), suite.attribute("failures").as_uint());
  EXPECT_EQ(errors, suite.attribute("errors").as_uint());
  EXPECT_EQ(skipped, suite.attribute("skipped").as_uint());
  EXPECT_EQ(interrupted > 0 ? 130 : failing > 0 ? 1 : 0, result.status) << result.out;
  EXPECT_EQ(failing > 0, LastLine(result.out).find("validate: all ") != 0) << LastLine(result.out);
}

// What the host itself cannot do for a check (open a pipe, find memory) is
// the host's error, never the module's failure, and every report says so
// alike. Nothing the checks do needs a temporary file: a missing TMPDIR
// changes nothing.
TEST(Validate, TheHostsOwnFailuresAreHostErrors) {
  Reports reports(TempFile("host-error"));
  const auto limited = [&](const std::string &limit, const std::string &arguments) {
    return RunCommand("sh -c '" + limit + " && exec " + Host("validate " + arguments + reports.Arguments()) +
                      "'");
  };
  {
    SCOPED_TRACE("a missing TMPDIR");
    const CommandResult result = limited("export TMPDIR=/nonexistent/tmp", "--strictness 1");
    EXPECT_EQ(0, result.status) << result.out << result.err;
    ExpectReportsAgree(result, reports);
  }
  {
    SCOPED_TRACE("too few descriptors");
    // Descriptors the test inherited are closed first, so that the limit
    // leaves the host its standard three and three more.
    const CommandResult result =
        limited("exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n 6", "--only loads,registration");
    EXPECT_EQ(1, result.status) << result.out << result.err;
    EXPECT_EQ(2u, LinesStartingWith(result.out, "ERROR ").size()) << result.out << result.err;
    EXPECT_NE(std::string::npos,
              result.out.find("ERROR " + CheckHead("loads") +
                              ": the host cannot run the check: cannot make a pipe for the check's output: "))
        << result.out;
    EXPECT_EQ("validate: 2 of 2 checks could not be run (host error) at strictness 5 (seed 1)",
              LastLine(result.out));
    ExpectReportsAgree(result, reports);
  }
#if !ORVANE_UNDER_SANITIZERS
  {
    // The least memory a check that starts the module runs in, then 1 MiB
    // more: too little for the samples of the hardest run.
    SCOPED_TRACE("too little memory");
    long kib = 8 << 10;
    while (kib < (1 << 20) && limited("ulimit -v " + std::to_string(kib), "--only registration").status != 0)
      kib += kib / 16;
    const CommandResult result = limited("ulimit -v " + std::to_string(kib + 1024),
                                         "--strictness 10 --only registration,finite-output");
    EXPECT_EQ(1, result.status) << result.out << result.err;
    EXPECT_NE(std::string::npos, result.out.find("PASS registration: ")) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("ERROR " + CheckHead("finite-output") +
                                                 ": the host cannot run the check: out of memory"))
        << result.out;
    ExpectReportsAgree(result, reports);
  }
#endif
}

// Every status of a run the module earns reads alike in the lines, the
// summary, the exit status and both reports.
TEST(Validate, EveryStatusReadsAlikeEverywhere) {
  Reports reports(TempFile("statuses"));
  for (const std::string &arguments :
       {"--strictness 2 --timeout " + std::string(kEndingTimeout) + " --plugin " + Fixture("crash_in_output"),
        "--only loads,finite-output --timeout " + std::string(kHangTimeout) + " --plugin " +
            Fixture("endless_output"),
        "--only loads,registration --plugin " + Fixture("no_entry"), std::string("--strictness 2")}) {
    SCOPED_TRACE(arguments);
    ExpectReportsAgree(Validate(arguments + reports.Arguments()), reports);
  }
  SCOPED_TRACE("a run stopped while a check hangs");
  ExpectReportsAgree(RunUntilTheCheckHangs("--only loads,finite-output" + reports.Arguments(), "TERM"),
                     reports);
}

// A module that prints 64 MiB: the host keeps a bounded part of it, the
// module goes on to pass its checks, and the line says how much there was.
TEST(Validate, WhatACheckPrintsIsKeptToABound) {
  const CommandResult result = Validate("--only registration --plugin " + Fixture("flood"));
  EXPECT_EQ(0, result.status) << result.out.substr(0, 2000) << result.err;
  EXPECT_EQ(std::vector<std::string>{"PASS " + CheckHead("registration")},
            LinesStartingWith(result.out, "PASS "));
  EXPECT_EQ(std::vector<std::string>{"    | (cut: 1048576 lines, 67108864 bytes printed in all)"},
            LinesStartingWith(result.out, "    | (cut"));
  EXPECT_LT(result.out.size(), 2000u);
}

// The end-of-check sweep ends what the check started, not a child the
// validator had before: here a sleep the shell started and exec handed on.
TEST(Validate, TheSweepSparesTheValidatorsEarlierChildren) {
  const std::string mark = "ORVANE_TEST_MARK=" + std::to_string(getpid()) + "-earlier-child";
  const CommandResult result = RunCommand("sh -c 'env " + mark + " sleep 300 & echo $!; exec " +
                                          Host("validate --only loads,registration") + "'");
  EXPECT_EQ(0, result.status) << result.out << result.err;
  EXPECT_TRUE(AnyProcessMarked(mark)) << "the sweep ended a process the check did not start";
  const pid_t sleeper = static_cast<pid_t>(std::atoi(result.out.c_str()));
  if (sleeper > 0) kill(sleeper, SIGKILL);
}

// A crash or a hang names the step the check was at (FreeRender and the
// node's destructor too, wherever the check lets a node go); for Output, the
// samples line that gives the call, which crashes the module again when
// orvane-host samples is given it, and is a sample the built plug-in
// answers.
TEST(Validate, ACrashNamesTheStepItCameIn) {
  const CommandResult crash = Validate("--only finite-output --plugin " + Fixture("crash_in_output"));
  const std::vector<std::string> failures = LinesStartingWith(crash.out, "FAIL ");
  ASSERT_EQ(1u, failures.size()) << crash.out;
  const std::string during = " during Output of the samples line '";
  const size_t at = failures.front().find(during);
  ASSERT_NE(std::string::npos, at) << failures.front();
  const size_t start = at + during.size(), end = failures.front().find('\'', start);
  ASSERT_NE(std::string::npos, end);
  const std::string line = failures.front().substr(start, end - start) + "\n";
  const int again = RunCommand(Host("samples --plugin " + Fixture("crash_in_output")), line).status;
#if ORVANE_UNDER_SANITIZERS
  EXPECT_NE(0, again) << "the sanitizer ends the crash with a status of its own";
#else
  EXPECT_EQ(3, again);
#endif
  const CommandResult answered = RunCommand(Host("samples"), line);
  EXPECT_EQ(0, answered.status) << answered.err;
  EXPECT_EQ(1u, Lines(answered.out));

  const struct {
    const char *fixture;
    std::string arguments;
    std::string line, step; // the start of the FAIL line, and the step it names
  } cases[] = {
      {"crash_in_start", "--only described-parameters",
       "FAIL " + CheckHead("described-parameters") + ": " + kCrashed,
       " during the module's start (system init, message 1, start)"},
      {"endless_output", "--only finite-output --timeout " + std::string(kHangTimeout),
       "FAIL " + CheckHead("finite-output") + ": no answer within " + kHangTimeout + " s",
       " during Output of the samples line '"},
      {"crash_in_free_render", "--only fresnel-reference",
       "FAIL " + CheckHead("fresnel-reference") + ": " + kCrashed, " during FreeRender"},
      {"crash_in_destructor", "--only fresnel-reference",
       "FAIL " + CheckHead("fresnel-reference") + ": " + kCrashed, " during the node's destructor"},
      {"crash_in_destructor", "--only fresnel-defaults",
       "FAIL " + CheckHead("fresnel-defaults") + ": " + kCrashed, " during the node's destructor"},
      {"crash_in_destructor", "--only reload", "FAIL " + CheckHead("reload") + ": " + kCrashed,
       " during the node's destructor"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture + (" " + c.arguments));
    const CommandResult result = Validate(c.arguments + " --plugin " + Fixture(c.fixture));
    const std::vector<std::string> lines = LinesStartingWith(result.out, "FAIL ");
    ASSERT_EQ(1u, lines.size()) << result.out;
    EXPECT_EQ(0u, lines.front().find(c.line)) << lines.front();
    EXPECT_NE(std::string::npos, lines.front().find(c.step)) << lines.front();
  }
}

// Every check keeps the contract's order of calls on a module that traps on
// any break of it and takes a table from the host for each render.
TEST(Validate, EveryCheckKeepsTheOrderOfCalls) {
  const CommandResult result = Validate("--plugin " + Fixture("render_table") + SkipOption());
  EXPECT_EQ(0, result.status) << result.out << result.err;
  EXPECT_EQ(AllPassed(ChecksOfABuiltModule(), " at strictness 5 (seed 1)"), LastLine(result.out))
      << result.out;
}

// That module stays near its own size: about 25,000 renders at strictness 5
// would hold 6 GiB of tables if none went back, many times the limit.
TEST(Validate, EveryCheckRunsUnderALimitOfMemory) {
#if ORVANE_UNDER_SANITIZERS
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  const CommandResult limited =
      RunCommand("ulimit -v 2500000 && " + Host("validate --threads 4 --plugin " + Fixture("render_table")));
  EXPECT_EQ(0, limited.status) << limited.out << limited.err;
  EXPECT_EQ("validate: all " + std::to_string(AllChecks().size()) + " checks passed at strictness 5 (seed 1)",
            LastLine(limited.out))
      << limited.out;
}

// Each check that calls Output, on a module that crashes in every Output
// with a surface, names that call and the samples line it was given, which
// crashes the module again when orvane-host samples is given it.
TEST(Validate, ACrashInOutputNamesItsSamplesLineInEveryCheck) {
  const std::string folder = Fixture("crash_in_output");
  const std::string during = " during Output of the samples line '";
  for (const char *check : {"finite-output", "threads", "quiet-render", "reload", "fresnel-snapshot",
                            "fresnel-range", "fresnel-invert", "many-nodes"}) {
    SCOPED_TRACE(check);
    const CommandResult result = Validate(std::string("--only ") + check + " --plugin " + folder);
    const std::vector<std::string> failures = LinesStartingWith(result.out, "FAIL ");
    ASSERT_EQ(1u, failures.size()) << result.out;
    const size_t at = failures.front().find(kCrashed);
    ASSERT_NE(std::string::npos, at) << failures.front();
    const size_t named = failures.front().find(during, at);
    ASSERT_NE(std::string::npos, named) << failures.front();
    const size_t start = named + during.size(), end = failures.front().find('\'', start);
    ASSERT_NE(std::string::npos, end) << failures.front();
    const std::string line = failures.front().substr(start, end - start) + "\n";
    const int again = RunCommand(Host("samples --plugin " + folder), line).status;
#if ORVANE_UNDER_SANITIZERS
    EXPECT_NE(0, again) << line;
#else
    EXPECT_EQ(3, again) << line;
#endif
  }
}

// A crash on one of the threads a check starts names that thread's call:
// the module crashes off its render's thread only, for a shading normal with
// three positive components, and the line names such a normal, not the step
// of the check's own thread or of another thread.
TEST(Validate, ACrashOnAnotherThreadNamesThatThreadsCall) {
#if ORVANE_UNDER_SANITIZERS
  GTEST_SKIP() << "under the sanitizers their own handlers stay, and the crashed thread is not known";
#endif
  for (const char *check : {"threads", "many-nodes"}) {
    SCOPED_TRACE(check);
    const CommandResult result = Validate(std::string("--only ") + check + " --threads 8 --plugin " +
                                          Fixture("crash_off_render_thread"));
    const std::vector<std::string> failures = LinesStartingWith(result.out, "FAIL ");
    ASSERT_EQ(1u, failures.size()) << result.out;
    const std::string during = "the module crashed (SIGSEGV) during Output of the samples line '";
    const size_t at = failures.front().find(during);
    ASSERT_NE(std::string::npos, at) << failures.front();
    // The index, invert, then the normal's three components, in C's notation.
    const char *at_number = failures.front().c_str() + at + during.size();
    for (int field = 0; field < 5; ++field) {
      char *end = nullptr;
      const double value = std::strtod(at_number, &end);
      ASSERT_NE(at_number, end) << failures.front();
      if (field >= 2) {
        EXPECT_GT(value, 0.0) << failures.front();
      }
      at_number = end;
    }
  }
}

// A SIGTERM that another process sends a check's process ends the check as
// the host's failure, naming the sender, not as the module's crash; one the
// module sends its own process is its crash.
TEST(Validate, ASignalFromOutsideIsNoCrashOfTheModule) {
#if ORVANE_UNDER_THREAD_SANITIZER
  GTEST_SKIP() << "under ThreadSanitizer a signal from outside keeps its default";
#endif
  const std::string title = CheckHead("finite-output") + ": ";
  // Once the check's process is in Output, where the fixture leaves its id
  // in a file, this shell sends it a TERM and prints its own id after the
  // run's lines.
  const std::string out = TempFile("outside.out"), mark = TempFile("outside.mark");
  std::filesystem::remove(mark);
  const CommandResult killed =
      RunCommand("{ env ORVANE_HOSTILE_MARK='" + mark + "' " + HostCommand() +
                 " validate --only finite-output --timeout " + kEndingTimeout + " --plugin " +
                 Fixture("marked_hang") + " >" + out + " & v=$!; " + WaitForFile(mark) +
                 "kill -TERM ${mark:-$v}; wait $v; s=$?; cat " + out + "; echo \"sender $$\"; exit $s; }");
  std::filesystem::remove(out);
  std::filesystem::remove(mark);
  EXPECT_EQ(1, killed.status) << killed.out << killed.err;
  const size_t sender_at = killed.out.rfind("sender ");
  ASSERT_NE(std::string::npos, sender_at) << killed.out;
  const std::string run = killed.out.substr(0, sender_at);
  const std::string sender =
      killed.out.substr(sender_at + 7, killed.out.find('\n', sender_at) - sender_at - 7);
  const std::vector<std::string> errors = LinesStartingWith(run, "ERROR ");
  ASSERT_EQ(1u, errors.size()) << run;
  EXPECT_EQ(0u, errors.front().find(
                    "ERROR " + title +
                    "the host cannot run the check: its process was ended by SIGTERM from process " + sender +
                    ", outside the check (during Output of the samples line '"))
      << errors.front();
  EXPECT_EQ("validate: the 1 check could not be run (host error) at strictness 5 (seed 1)", LastLine(run));

  const CommandResult own = Validate("--only finite-output --plugin " + Fixture("terminates"));
  EXPECT_EQ(1, own.status) << own.out << own.err;
  const std::vector<std::string> failures = LinesStartingWith(own.out, "FAIL ");
  ASSERT_EQ(1u, failures.size()) << own.out;
  EXPECT_EQ(0u, failures.front().find("FAIL " + title +
                                      "the module crashed (SIGTERM) during Output of the samples line '"))
      << failures.front();
}

// A check run in the validator's own process that crashes ends the run as a
// crash ends every other command: the lines of the checks before it, then
// one line naming the check under way and its step (for Output, the samples
// line that crashes the module again), and exit status 3.
TEST(Validate, InProcessACrashNamesTheCheckAndItsStep) {
#if ORVANE_UNDER_SANITIZERS
  GTEST_SKIP() << "under the sanitizers their own report stands for this line";
#endif
  const struct {
    const char *fixture, *only;
    std::string step; // what the line names after the command
  } cases[] = {
      {"crash_in_output", "loads,finite-output",
       " at check finite-output, during Output of the samples line '"},
      {"crash_in_start", "loads,described-parameters",
       " at check described-parameters, during the module's start (system init, message 1, start) ("},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string folder = Fixture(c.fixture);
    const CommandResult result =
        Validate(std::string("--in-process --only ") + c.only + " --plugin " + folder);
    EXPECT_EQ(3, result.status) << result.out << result.err;
    EXPECT_EQ(std::vector<std::string>{"PASS " + CheckHead("loads")}, LinesStartingWith(result.out, ""));
    const std::string start =
        "orvane-host: " + folder + "/" + c.fixture + ".so crashed in the validate command";
    const std::string end = " (SIGSEGV); " + HostCommand() + " validate --plugin " + folder + " --module " +
                            c.fixture + ".so runs each check apart\n";
    ASSERT_EQ(0u, result.err.find(start + c.step)) << result.err;
    ASSERT_GT(result.err.size(), end.size());
    EXPECT_EQ(end, result.err.substr(result.err.size() - end.size())) << result.err;
    EXPECT_EQ(1u, Lines(result.err)) << result.err;
    if (c.step.back() != '\'') continue;
    // The samples line named crashes the module again.
    const size_t from = start.size() + c.step.size();
    const std::string line = result.err.substr(from, result.err.find('\'', from) - from) + "\n";
    EXPECT_EQ(3, RunCommand(Host("samples --plugin " + folder), line).status) << line;
  }
}

} // namespace
} // namespace orvane::test
