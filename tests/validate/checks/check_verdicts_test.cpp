// orvane-host validate on the built plug-in and on plug-ins broken in one
// way each: every strictness passes the built one, and each broken one fails
// the check that sees its fault, whether the module crashes, hangs, imports
// what it may not, calls the kernel or only misbehaves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "loader/elf_format.h"
#include "support/filtered_thread.h"
#include "test_support.h"
#include "validate/checks/all_checks.h"
#include "validate/validate_runs.h"

namespace orvane::test {
namespace {

// The T at offset of bytes.
template <typename T> T Get(const std::string &bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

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

// A render that misses a parameter change, or a parameter change that
// reaches Output before InitRender, fails fresnel-snapshot naming the
// samples line as that render ran it; a render of its own gives that line
// the grey the check expected there, which --save-failures keeps.
TEST(Validate, TheSnapshotCheckNamesTheSamplesLineOfItsRender) {
  const struct {
    const char *fixture;
    std::string fault;
    std::string line;
    std::string expected; // the line's grey in a render of its own
  } cases[] = {
      {"invert_from_container",
       "expected the grey of index 1.5 until the next InitRender, (0.04, 0.04, 0.04), for the samples line "
       "'1.5 0 0 0 1 0 0 -1' after the node was set to index 2 and invert on, saw (0.96, 0.96, 0.96)",
       "1.5 0 0 0 1 0 0 -1", "0.04 0.04 0.04"},
      {"snapshot_taken_once",
       "expected a new grey after InitRender for the samples line '2 1 0 0 1 0 0 -1', saw the old one, "
       "(0.04, 0.04, 0.04)",
       "2 1 0 0 1 0 0 -1", "0.8888889 0.8888889 0.8888889"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string folder = Fixture(c.fixture);
    const ScratchFolder scratch;
    const std::string saved = scratch.path() + "/failures";
    const CommandResult result =
        Validate("--only fresnel-snapshot --save-failures " + saved + " --plugin " + folder);
    EXPECT_EQ(1, result.status) << result.out << result.err;
    const std::vector<std::string> fails = LinesStartingWith(result.out, "FAIL fresnel-snapshot: ");
    ASSERT_EQ(1u, fails.size()) << result.out;
    const size_t fault = fails.front().find(": expected ");
    ASSERT_NE(std::string::npos, fault) << fails.front();
    EXPECT_EQ(c.fault, fails.front().substr(fault + 2));
    EXPECT_NE(std::string::npos, Slurp(saved).find("\n" + c.line + "\n")) << Slurp(saved);
    const CommandResult shaded = RunCommand(Host("samples --plugin " + folder), c.line + "\n");
    EXPECT_EQ(0, shaded.status) << shaded.err;
    EXPECT_EQ(c.expected + "\n", shaded.out);
  }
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

// A shader that does not declare the index and the invert switch has every
// sample rendered on one node, whose render is begun before its Output
// calls, not on a node of each sample that no render began: the plain
// shader of a module whose description is not registered, whose Output
// makes no call, passes.
TEST(Validate, AShaderWithoutTheParametersPassesTheSystemCallCheckOnOneNode) {
  if (const std::optional<std::string> why = WhyNoSystemCallFilter()) GTEST_SKIP() << *why;
  for (const char *strictness : {"2", "5"}) {
    SCOPED_TRACE(strictness);
    const CommandResult result = Validate(std::string("--only no-system-call --strictness ") + strictness +
                                          " --plugin " + Fixture("odd_text"));
    EXPECT_EQ(0, result.status) << result.out << result.err;
    EXPECT_EQ(1u, LinesStartingWith(result.out, "PASS " + CheckHead("no-system-call") + " (").size())
        << result.out;
  }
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

} // namespace
} // namespace orvane::test
