// Outputs that cannot be written, links, read-only files, the plug-in itself
// and standard output: a failed write is an error, and nothing the host did
// not make is removed or changed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "test_support.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

TEST(HostileOutput, WriteErrorsAreErrorsAndTheDeviceStays) {
  const std::string many = [] {
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += "1.6 0 0 0 1 0 0 -1\n";
    return lines;
  }();
  const struct {
    std::string arguments;
    std::string input;
    std::string error;
  } cases[] = {
      {"samples > /dev/full", many, "orvane-host: cannot write standard output: No space left on device"},
      {"info > /dev/full", "", "orvane-host: cannot write standard output: No space left on device"},
      {"sample --no-volume > /dev/full", "",
       "orvane-host: cannot write standard output: No space left on device"},
      {"validate --strictness 1 > /dev/full", "",
       "orvane-host: cannot write the check lines: No space left on device"},
      {"curve --csv > /dev/full", "", "orvane-host: cannot write standard output: No space left on device"},
      // Help longer than the output's buffer, which reaches the device at once.
      {"validate --help > /dev/full", "",
       "orvane-host: cannot write standard output: No space left on device"},
      {"preview --size 8x8 --samples 1 -o /dev/full", "",
       "orvane-host: cannot write /dev/full: No space left on device"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    // In a shell of its own, so that its redirection is the one that counts.
    ExpectRefused(RunCommand("sh -c '" + Host(c.arguments) + "'", c.input), c.error);
    struct stat device;
    ASSERT_EQ(0, stat("/dev/full", &device));
    EXPECT_TRUE(S_ISCHR(device.st_mode));
  }
  ExpectRefused(RunCommand("sh -c '" + Host("samples < /") + "'"),
                "orvane-host: cannot read standard input: Is a directory");
}

// A run whose first check line cannot be written stops there: no check
// after it runs, and its report, which holds none, stays incomplete.
TEST(HostileOutput, AValidateRunStopsAtItsFirstLineThatCannotBeWritten) {
  const std::string report = TempFile("full.json");
  ExpectRefused(RunCommand("sh -c '" + Host("validate --strictness 1 --json " + report) + " > /dev/full'"),
                "orvane-host: cannot write the check lines: No space left on device");
  const nlohmann::json json = nlohmann::json::parse(Slurp(report));
  fs::remove(report);
  EXPECT_FALSE(json["complete"].get<bool>());
  EXPECT_TRUE(json["checks"].empty()) << json.dump();
}

// Outputs that name links, read-only files, the plug-in itself or one file
// twice: a link stays a link and its file is written, a file keeps its
// permission bits, and what may not be written is refused with the file
// left as it was.
TEST(HostileOutput, LinksArePathsToTheirFilesAndThePluginIsNeverOverwritten) {
  ScratchPlugin plugin;
  const std::string dir = plugin.folder() + "/..";
  const std::string validate = "validate --only loads --plugin " + plugin.folder();
  Spill(dir + "/real.json", "old");
  fs::create_symlink("real.json", dir + "/link.json");
  ASSERT_EQ(0, RunCommand(Host(validate + " --json " + dir + "/link.json")).status);
  EXPECT_TRUE(fs::is_symlink(dir + "/link.json"));
  EXPECT_EQ(0u, Slurp(dir + "/real.json").find("{")) << "the link's file holds the report";

  fs::create_symlink("made.json", dir + "/dangling.json");
  ASSERT_EQ(0, RunCommand(Host(validate + " --json " + dir + "/dangling.json")).status);
  EXPECT_TRUE(fs::is_symlink(dir + "/dangling.json"));
  EXPECT_TRUE(fs::is_regular_file(dir + "/made.json"));

  Spill(dir + "/kept.xml", "old");
  fs::permissions(dir + "/kept.xml", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(0, RunCommand(Host(validate + " --junit " + dir + "/kept.xml")).status);
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
            fs::status(dir + "/kept.xml").permissions() & fs::perms::mask);

  Spill(dir + "/read-only.json", "old");
  fs::permissions(dir + "/read-only.json", fs::perms::owner_read | fs::perms::group_read);
  ExpectRefused(RunCommand(Host(validate + " --json " + dir + "/read-only.json")),
                "orvane-host: " + dir + "/read-only.json: not writable");
  EXPECT_EQ("old", Slurp(dir + "/read-only.json"));

  const std::string module = plugin.folder() + "/" + kLinuxModule;
  const std::string module_bytes = Slurp(module);
  fs::create_symlink(module, dir + "/module-link");
  const struct {
    std::string arguments;
    std::string error;
  } refused[] = {
      {validate + " --json " + module, "orvane-host: " + module + " is the module under test"},
      {validate + " --junit " + dir + "/module-link",
       "orvane-host: " + dir + "/module-link is the module under test"},
      {validate + " --json " + plugin.folder() + "/res/c4d_symbols.h",
       "orvane-host: " + plugin.folder() + "/res/c4d_symbols.h is in the plug-in's resources"},
      {validate + " --json " + dir + "/link.json --junit " + dir + "/real.json",
       "orvane-host: --json and --junit name the same file"},
      {validate + " --json - --junit /dev/stdout", "orvane-host: --json and --junit name the same file"},
      {"preview --size 8x8 --samples 1 --plugin " + plugin.folder() + " -o " + dir + "/module-link",
       "orvane-host: " + dir + "/module-link is the module under test"},
      {"curve --plugin " + plugin.folder() + " -o " + plugin.folder() + "/res/new.svg",
       "orvane-host: " + plugin.folder() + "/res/new.svg is in the plug-in's resources"},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.arguments);
    ExpectRefused(RunCommand(Host(c.arguments)), c.error);
  }
  // A descriptor the shell opened on the module is the module too.
  ExpectRefused(RunCommand("sh -c '" + Host("curve --csv --plugin " + plugin.folder() + " -o /dev/stdout") +
                           " >> " + module + "'"),
                "orvane-host: /dev/stdout is the module under test");
  EXPECT_EQ(module_bytes, Slurp(module));
  EXPECT_FALSE(fs::exists(plugin.folder() + "/res/new.svg"));
}

// Standard output as a file: "-", or /dev/stdout, whose link stays.
TEST(HostileOutput, StandardOutputIsWrittenInPlace) {
  const CommandResult dash = RunCommand(Host("validate --only loads --json -"));
  EXPECT_EQ(0, dash.status) << dash.err;
  EXPECT_EQ(0u, dash.out.find("{")) << dash.out;
  EXPECT_NE(std::string::npos, dash.err.find("PASS")) << "the check lines go to standard error";
  EXPECT_TRUE(nlohmann::json::accept(dash.out)) << "one report, whole";
  for (const char *through : {" | cat", ""}) {
    SCOPED_TRACE(through);
    const CommandResult device =
        RunCommand("sh -c '" + Host("validate --only loads --junit /dev/stdout") + through + "'");
    EXPECT_EQ(0, device.status) << device.err;
    EXPECT_NE(std::string::npos, device.out.find("<testsuites>")) << device.out;
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  }
}

// A descriptor the shell opened, named as a file: written through at the
// position it has, never truncated nor replaced, and a report on it, or on a
// FIFO, is one document.
TEST(HostileOutput, ADescriptorIsWrittenAtItsPosition) {
  ScratchPlugin scratch;
  const std::string dir = scratch.folder() + "/..", file = dir + "/out";
  const std::string table = RunCommand(Host("curve --csv")).out;
  ASSERT_NE(std::string::npos, table.find("angle,")) << table;
  for (const char *device : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(device);
    const std::string curve = Host(std::string("curve --csv -o ") + device);
    const struct {
      std::string shell, file;
    } cases[] = {
        {"echo keep > " + file + "; " + curve + " >> " + file, "keep\n" + table},
        {"{ echo header; " + curve + "; echo trailer; } > " + file, "header\n" + table + "trailer\n"},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.shell);
      const CommandResult result = RunCommand("sh -c '" + c.shell + "'");
      EXPECT_EQ(0, result.status) << result.err;
      EXPECT_EQ(c.file, Slurp(file));
      EXPECT_FALSE(fs::is_symlink(file));
    }
  }
  const CommandResult piped =
      RunCommand("sh -c '" + Host("validate --only loads,registration --json /dev/stdout") + " | cat'");
  EXPECT_EQ(0, piped.status) << piped.err;
  EXPECT_TRUE(nlohmann::json::accept(piped.out)) << "one report, whole: " << piped.out;
  EXPECT_NE(std::string::npos, piped.err.find("PASS")) << "the check lines go to standard error";

  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const CommandResult through_fifo =
      // The reader ends at the first writer's close: a second open would
      // wait for ever, so the host is killed after five minutes, which a
      // busy machine under a sanitizer does not come near (one TERM would
      // only ask a run that waits to write its reports to stop).
      RunCommand("sh -c 'cat " + fifo + " > " + file + " & timeout -s KILL 300 " +
                 Host("validate --only loads,registration --json " + fifo) + "; wait'");
  EXPECT_EQ(0, through_fifo.status) << through_fifo.err;
  EXPECT_TRUE(nlohmann::json::accept(Slurp(file))) << Slurp(file);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A report on a FIFO that no reader opens waits at the end of the run for
// good: a second SIGINT there ends the validator as SIGINT does. SIGINT is
// sent once the run's summary is out, until the validator is gone, a minute
// at most, then KILL.
TEST(HostileOutput, ASecondStopEndsARunWaitingForAReader) {
  ScratchFolder scratch;
  const std::string fifo = scratch.path() + "/fifo", lines = scratch.path() + "/lines";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const CommandResult result =
      RunCommand("sh -c '" + Host("validate --only loads --json " + fifo) + " > " + lines +
                 " 2>&1 & v=$!; until grep -q " + "^validate: " + lines +
                 "; do sleep 0.01; done; n=0; while [ $n -lt 600 ] && kill -INT $v 2>/dev/null; " +
                 "do n=$((n+1)); sleep 0.1; done; kill -KILL $v 2>/dev/null; wait $v'");
  EXPECT_EQ(128 + SIGINT, result.status) << Slurp(lines);
}

// A name as long as the folder takes, and a link loop: the temporary file
// beside the target adds nothing to its name, and links that lead in a
// circle are refused with both left as they were.
TEST(HostileOutput, LongNamesAreWrittenAndLinkLoopsRefused) {
  ScratchPlugin scratch;
  const std::string dir = scratch.folder() + "/../out";
  fs::create_directory(dir);
  const std::string long_name = dir + "/" + std::string(246, 'n') + ".csv";
  ASSERT_EQ(0, RunCommand(Host("curve --csv -o " + long_name)).status);
  EXPECT_EQ(RunCommand(Host("curve --csv")).out, Slurp(long_name));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir), fs::directory_iterator())) << "nothing else left";

  fs::create_symlink("loopb", dir + "/loopa");
  fs::create_symlink("loopa", dir + "/loopb");
  fs::create_directory_symlink("loopd", dir + "/loopd");
  // Links to each other, and a folder that is a link to itself.
  for (const std::string &loop : {dir + "/loopa", dir + "/loopd/x"})
    for (const std::string command :
         {"curve --csv -o ", "preview --size 8x8 --samples 1 -o ", "validate --only loads --json "}) {
      SCOPED_TRACE(command + loop);
      ExpectRefused(RunCommand(Host(command + loop)),
                    "orvane-host: " + loop + ": too many levels of symbolic links");
      EXPECT_EQ("loopb", fs::read_symlink(dir + "/loopa").string());
      EXPECT_EQ("loopa", fs::read_symlink(dir + "/loopb").string());
    }
}

// A new file's permissions come from the mask the host started with, though
// the module sets the mask to 0777 as it starts.
TEST(HostileOutput, NewFilesTakeTheStartingUmask) {
  ScratchPlugin scratch;
  const std::string image = scratch.folder() + "/../out.svg";
  const struct {
    const char *umask;
    fs::perms perms;
  } cases[] = {{"027", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
               {"077", fs::perms::owner_read | fs::perms::owner_write}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.umask);
    fs::remove(image);
    const CommandResult result =
        RunCommand("sh -c 'umask " + std::string(c.umask) + "; " +
                   Host("curve --plugin " + Fixture("umask") + " -o " + image) + "'");
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ(c.perms, fs::status(image).permissions() & fs::perms::mask);
  }
}

// Started with standard input and output closed, the host's own descriptors
// do not take their numbers: every check passes, its report is whole.
TEST(HostileOutput, ClosedStandardDescriptorsAreNotTaken) {
  const std::string report = TempFile("closed.json");
  const CommandResult result =
      RunCommand("sh -c '" + Host("validate --json " + report + SkipOption()) + " <&- >&-'");
  EXPECT_EQ(0, result.status) << result.err;
  const nlohmann::json json = nlohmann::json::parse(Slurp(report));
  fs::remove(report);
  EXPECT_TRUE(json["complete"].get<bool>());
  ASSERT_FALSE(json["checks"].empty());
  for (const auto &check : json["checks"]) EXPECT_EQ("passed", check["status"]) << check.dump();
  // With the report on standard output, the lines go to standard error:
  // closed, they go nowhere, and the report is still written whole.
  const CommandResult on_stdout = RunCommand("sh -c '" + Host("validate --strictness 1 --json -") + " 2>&-'");
  EXPECT_EQ(0, on_stdout.status);
  const nlohmann::json written = nlohmann::json::parse(on_stdout.out);
  EXPECT_TRUE(written["complete"].get<bool>());
  EXPECT_EQ(3u, written["checks"].size());
  // What a command reads from or writes to a closed descriptor fails as it
  // would on the descriptor itself, never silently.
  const struct {
    std::string line, error;
  } closed[] = {
      {Host("sample --no-volume") + " >&-", "orvane-host: cannot write standard output: Bad file descriptor"},
      {Host("curve --csv") + " >&-", "orvane-host: cannot write standard output: Bad file descriptor"},
      {Host("samples") + " <&-", "orvane-host: cannot read standard input: Bad file descriptor"},
  };
  for (const auto &c : closed) {
    SCOPED_TRACE(c.line);
    ExpectRefused(RunCommand("sh -c '" + c.line + "'"), c.error);
  }
}

// Under a file size limit a write that passes it is an error naming the
// file; a replaced file stays as it was, with no temporary file beside it.
TEST(HostileOutput, AFileSizeLimitIsAWriteErrorThatLeavesNothingBehind) {
  ScratchPlugin scratch;
  const std::string folder = scratch.folder() + "/out";
  fs::create_directory(folder);
  const std::string plot = folder + "/plot.svg", table = folder + "/table.csv";
  Spill(plot, "the old plot");
  const struct {
    std::string arguments, error;
  } cases[] = {
      {"curve -o " + plot, "orvane-host: cannot write " + plot + ": File too large"},
      {"curve --csv > " + table, "orvane-host: cannot write standard output: File too large"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    ExpectRefused(RunCommand("sh -c 'ulimit -f 1; " + Host(c.arguments) + "'"), c.error);
  }
  EXPECT_EQ("the old plot", Slurp(plot));
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"plot.svg", "table.csv"}), names);
}

// A FIFO is written in place once, to the reader that waits on it (a probe
// that opened and closed it first would end the reader's input and leave
// the write waiting for another); a report that cannot be written is
// refused before any check runs.
TEST(HostileOutput, AFifoGetsTheWholeOutputAndAFolderIsRefusedFirst) {
  ScratchPlugin scratch;
  const std::string fifo = scratch.folder() + "/fifo", got = scratch.folder() + "/got";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // Bounded, so that a host left waiting for a second reader ends; the bound
  // allows for a busy machine and a sanitizer's cost.
  const CommandResult result =
      RunCommand("sh -c 'cat " + fifo + " > " + got + " & timeout 300 " + Host("curve --csv -o " + fifo) +
                 "; status=$?; wait; exit $status'");
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(RunCommand(Host("curve --csv")).out, Slurp(got));

  const CommandResult folder = RunCommand(Host("validate --only loads --json " + scratch.folder()));
  ExpectRefused(folder, "orvane-host: cannot write " + scratch.folder() + ": Is a directory");
  EXPECT_EQ("", folder.out);
}

TEST(HostileOutput, AFailedRenderLeavesTheOldImage) {
  ScratchPlugin unnamed; // registers no shader: the render fails after the output is checked
  unnamed.Write("strings_us/c4d_strings.str", "STRINGTABLE { IDS_FRESNEL \"\"; }\n");
  const std::string image = unnamed.folder() + "/old.png";
  Spill(image, "the old image");
  for (const char *command : {"preview --size 8x8", "curve"}) {
    SCOPED_TRACE(command);
    ExpectRefused(RunCommand(Host(std::string(command) + " --plugin " + unnamed.folder() + " -o " + image)),
                  "orvane-host: " + unnamed.folder() + "/" + kLinuxModule + " registered no shader");
    EXPECT_EQ("the old image", Slurp(image));
  }
  // Nothing but the image is left beside it.
  size_t files = 0;
  for (const auto &entry : fs::directory_iterator(unnamed.folder())) files += entry.is_regular_file();
  EXPECT_EQ(2u, files) << kLinuxModule + " and old.png";
}

} // namespace
} // namespace orvane::test
