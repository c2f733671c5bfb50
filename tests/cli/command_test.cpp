// The orvane-host command as users and scripts run it.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/command_help.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "render/curve.h"
#include "render/curve_layout.h"
#include "render/preview.h"
#include "shader/fresnel_shader.h"
#include "support/numbers.h"
#include "support/sanitizers.h"
#include "test_support.h"

namespace orvane::test {
namespace {

// A grey as the host prints it: the same number, as typed, three times.
std::string Printed(const std::string &grey) { return grey + " " + grey + " " + grey; }

TEST(Command, InfoListsTheShaderAndItsParameters) {
  const CommandResult result = RunCommand(Host("info"));
  EXPECT_EQ(0, result.status) << result.err;
  // What the module imports comes first: nothing, but in a sanitizer build,
  // whose module is built on the C runtime.
  const size_t plugins = result.out.find("plug-in ");
  ASSERT_NE(std::string::npos, plugins) << result.out;
#if !ORVANE_TEST_HOSTED_MODULE
  EXPECT_EQ("module imports nothing\n", result.out.substr(0, plugins));
#endif
  EXPECT_EQ("plug-in 1022669 \"Orvane Fresnel\": shader, info 0\n"
            "  description Xfresnel \"Fresnel\"\n"
            "    1000 FRESNEL_IOR REAL default 1.6 min 0 max 10 step 0.01 "
            "\"Index of Refraction\"\n"
            "    1001 FRESNEL_INVERT BOOL default off \"Invert\"\n",
            result.out.substr(plugins));
  EXPECT_EQ("", result.err);
}

// A module on the C runtime: each library it links and each function it
// imports is a line, before its plug-ins.
TEST(Command, InfoListsWhatAModuleImports) {
  const CommandResult result = RunCommand(Host("info --plugin " + Fixture("output_allocates_and_locks")));
  EXPECT_EQ(0, result.status) << result.err;
  std::istringstream out(result.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  for (const std::string &start :
       {std::string("module links libc.so.6"), std::string("module imports malloc "),
        std::string("module imports pthread_mutex_lock ")})
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(start, 0) == 0; }))
        << start << " in:\n"
        << result.out;
  EXPECT_LT(result.out.rfind("module "), result.out.find("plug-in ")) << result.out;
}

TEST(Command, SamplePrintsTheColour) {
  const CommandResult plain = RunCommand(Host("sample --normal 0,0,1 --direction 0,0,-1"));
  EXPECT_EQ(0, plain.status) << plain.err;
  EXPECT_EQ("0.053254444 0.053254444 0.053254444\n", plain.out);
  const CommandResult inverted =
      RunCommand(Host("sample --ior 1.5 --invert --normal 0,0,5 --direction 0,0,-3"));
  EXPECT_EQ(Printed("0.96") + "\n", inverted.out);
  EXPECT_EQ("0 0 0\n", RunCommand(Host("sample --invert --no-volume")).out);
  EXPECT_EQ("0 0 0\n", RunCommand(Host("sample --invert --normal 0,0,1 --direction none")).out);
}

TEST(Command, SamplesAnswerEachLineInOrder) {
  const std::string input = "# index invert normal direction\n"
                            "1.6 0 0 0 1 0 0 -1\n"
                            "1.6 1 0 0 1 0 0 -1\n"
                            "\n"
                            "1.6 1 0 0 -1 0 0 -1\n"
                            "1.6 0 none\n"
                            "1.6 1 0 0 1 none\n"
                            "1.5 0 0 0 1 0 0 -1\n"
                            "2 0 0x0p0 0 0x1p0 0 0 -0x1p0\n"
                            "1.6 0 1 0 0 0 0 -1\n"
                            "1 0 0 0 0 0 0 -1\n"
                            "1.6 0 nan 0 1 0 0 -1\n";
  const CommandResult result = RunCommand(Host("samples"), input);
  EXPECT_EQ(0, result.status) << result.err;
  const std::string plain = "0.053254444 0.053254444 0.053254444\n";
  const std::string inverted = "0.9467456 0.9467456 0.9467456\n";
  EXPECT_EQ(plain + inverted + inverted + "0 0 0\n0 0 0\n" + Printed("0.04") + "\n" + Printed("0.11111111") +
                "\n1 1 1\n0 0 0\n0 0 0\n",
            result.out);
}

// A program that drives samples line by line gets each answer before it
// writes the next line: the host sends out what it has answered whenever its
// input has nothing more buffered.
TEST(Command, SamplesAnswerEachLineBeforeTheNextArrives) {
  int to_host[2], from_host[2];
  ASSERT_EQ(0, pipe(to_host));
  ASSERT_EQ(0, pipe(from_host));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(to_host[0], 0);
    dup2(from_host[1], 1);
    close(to_host[1]);
    close(from_host[0]);
    execl(ORVANE_TEST_HOST_EXE, ORVANE_TEST_HOST_EXE, "samples", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(to_host[0]);
  close(from_host[1]);
  for (const char *line : {"1.6 0 0 0 1 0 0 -1\n", "1.6 0 none\n"}) {
    SCOPED_TRACE(line);
    ASSERT_EQ(static_cast<ssize_t>(std::strlen(line)), write(to_host[1], line, std::strlen(line)));
    pollfd answer{from_host[0], POLLIN, 0};
    // Two minutes bound only a host that never answers: a busy machine under
    // a sanitizer answers well within them.
    ASSERT_EQ(1, poll(&answer, 1, 120000)) << "no answer while the input stays open";
    char text[128] = {};
    EXPECT_GT(read(from_host[0], text, sizeof text - 1), 0);
  }
  close(to_host[1]);
  close(from_host[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// An index outside the description's limits is shaded as a script's value
// would be, with one warning that names the limits, however many times it
// comes.
TEST(Command, AnIndexOutsideItsLimitsIsShadedWithOneWarning) {
  const std::string warning =
      "orvane-host: warning: the index 12 is outside FRESNEL_IOR's limits, 0 to 10; it is shaded as given\n";
  const CommandResult sample = RunCommand(Host("sample --ior 12 --normal 0,0,1 --direction 0,0,-1"));
  EXPECT_EQ(0, sample.status);
  EXPECT_EQ(warning, sample.err);
  const CommandResult samples = RunCommand(Host("samples"), "12 0 0 0 1 0 0 -1\n12 1 none\n1.5 0 none\n");
  EXPECT_EQ(0, samples.status);
  EXPECT_EQ(warning, samples.err);
  EXPECT_EQ(3, std::count(samples.out.begin(), samples.out.end(), '\n'));
  EXPECT_EQ("", RunCommand(Host("sample --ior 10 --no-volume")).err) << "the limits themselves are inside";

  // A list names each index outside once, in the order given; a long one
  // names the first sixteen and counts the rest.
  std::string many = "1.5";
  for (int i = 11; i <= 30; ++i) many += "," + std::to_string(i);
  const struct {
    std::string iors, named, shaded;
  } lists[] = {
      {"11,12", "the indices 11 and 12 are", "they are"},
      {"11,1.5,-1,11", "the indices 11 and -1 are", "they are"},
      {"12,12", "the index 12 is", "it is"},
      {many, "the indices 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26 and 4 more are",
       "they are"},
  };
  for (const auto &c : lists) {
    SCOPED_TRACE(c.iors);
    for (const char *command : {"curve --csv", "preview --size 300x12 --samples 1 --quiet -o /dev/null"}) {
      const CommandResult result = RunCommand(Host(command + (" --ior " + c.iors)));
      EXPECT_EQ(0, result.status) << result.err;
      EXPECT_EQ("orvane-host: warning: " + c.named + " outside FRESNEL_IOR's limits, 0 to 10; " + c.shaded +
                    " shaded as given\n",
                result.err);
    }
  }
}

// A value that starts with a minus sign and a number, infinity or NaN is a
// value, given as the next word as with '='.
TEST(Command, NegativeInfinitiesAndNansAreValues) {
  const struct {
    std::string spaced, joined;
  } cases[] = {
      {"sample --no-volume --ior -inf", "sample --no-volume --ior=-inf"},
      {"sample --normal -nan,0,1 --direction -inf,0,-1", "sample --normal=-nan,0,1 --direction=-inf,0,-1"},
      {"curve --csv --ior -inf,1.5", "curve --csv --ior=-inf,1.5"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.spaced);
    const CommandResult spaced = RunCommand(Host(c.spaced)), joined = RunCommand(Host(c.joined));
    EXPECT_EQ(0, spaced.status) << spaced.err;
    EXPECT_EQ(joined.out, spaced.out);
    EXPECT_EQ(joined.err, spaced.err);
  }
}

TEST(Command, SamplesStopAtAMalformedLine) {
  const CommandResult result = RunCommand(Host("samples"), "1.6 0 none\n\n1.6 zero none\n1.6 0 none\n");
  ExpectUsageError(result, "orvane-host: samples: line 3: INVERT 'zero' is not an integer");
  EXPECT_EQ("0 0 0\n", result.out);
}

TEST(Command, BadInvocationsGiveOneLineAndStatusTwo) {
  ScratchPlugin broken;
  broken.Write("strings_us/c4d_strings.str", "STRINGTABLE {\n IDS_FRESNEL \"x\"\n}\n");
  ScratchPlugin empty;
  std::remove((empty.folder() + "/" + kLinuxModule).c_str());
  ScratchPlugin spaced;
  std::filesystem::rename(spaced.folder() + "/" + kLinuxModule, spaced.folder() + "/a b.so");
  ScratchPlugin garbage;
  garbage.Write("c4d_symbols.h", std::string("\x7f"
                                             "ELF\x02\x01\x01\0\0\0",
                                             10));
  // Folders the system cannot follow, which are no proof that nothing is there.
  ScratchFolder links;
  const std::string loop = links.path() + "/loop";
  std::filesystem::create_directory_symlink(loop, loop);
  const std::string too_long = links.path() + "/" + std::string(300, 'a');
  ExpectUsageErrors({
      {"", "orvane-host: no command given" + HelpHint("")},
      {"render", "orvane-host: unknown command 'render'" + HelpHint("")},
      {"info --verbose", "orvane-host: unknown option '--verbose'" + HelpHint("info")},
      {"info --plugin", "orvane-host: --plugin needs a value" + HelpHint("info")},
      {"info --plugin /nonexistent/orvane",
       "orvane-host: plug-in folder /nonexistent/orvane does not exist or is not a folder"},
      {"info --plugin " + loop,
       "orvane-host: plug-in folder " + loop + " cannot be reached: Too many levels of symbolic links"},
      {"info --plugin " + too_long,
       "orvane-host: plug-in folder " + too_long + " cannot be reached: File name too long"},
      {"info --plugin " + empty.folder(),
       "orvane-host: no module (*.so) in plug-in folder " + empty.folder()},
      {"info --plugin " + broken.folder(),
       "orvane-host: " + broken.folder() + "/" + kLinuxModule +
           " could not load its resource: resource_load: " + broken.folder() +
           "/res/strings_us/c4d_strings.str:3: expected ';' after the text of IDS_FRESNEL, found '}'"},
      {"info --plugin " + garbage.folder(),
       "orvane-host: " + garbage.folder() + "/" + kLinuxModule +
           " could not load its resource: resource_load: " + garbage.folder() +
           "/res/c4d_symbols.h:1: unexpected byte 0x7F"},
      {"info --module ../orvane/" + kLinuxModule,
       "orvane-host: module name '../orvane/" + kLinuxModule +
           "' is not a file name; give --plugin ../orvane --module " + kLinuxModule},
      {"info --module " + kMacOSModule, "orvane-host: no module " + kMacOSModule + " in plug-in folder " +
                                            BuiltPluginFolder() + "; it holds " + kLinuxModule +
                                            " (Linux x86-64, which --module " + kLinuxModule + " loads)"},
      {"info --plugin " + spaced.folder() + " --module " + kMacOSModule,
       "orvane-host: no module " + kMacOSModule + " in plug-in folder " + spaced.folder() +
           "; it holds a b.so (Linux x86-64, which --module 'a b.so' loads)"},
      {"info --host-version 11000", "orvane-host: " + BuiltPluginFolder() + "/" + kLinuxModule +
                                        " refused system init (answer -3, host version 11000)"},
      {"info --host-version eleven",
       "orvane-host: --host-version 'eleven' is not a whole number from -2147483648 to 2147483647" +
           HelpHint("info")},
      {"sample --normal 0,0,1",
       "orvane-host: sample needs --no-volume, or both --normal and --direction" + HelpHint("sample")},
      {"sample --no-volume --normal 0,0,1",
       "orvane-host: --no-volume takes neither --normal nor --direction" + HelpHint("sample")},
      {"sample --direction none",
       "orvane-host: sample needs --no-volume, or both --normal and --direction" + HelpHint("sample")},
      {"sample --no-volume --direction none",
       "orvane-host: --no-volume takes neither --normal nor --direction" + HelpHint("sample")},
      {"sample --normal 0,0,1 --direction None",
       "orvane-host: --direction expects X,Y,Z or none, found 'None'" + HelpHint("sample")},
      {"sample --normal 0,0 --direction 0,0,-1",
       "orvane-host: --normal expects X,Y,Z, found '0,0'" + HelpHint("sample")},
      {"sample --ior x --no-volume", "orvane-host: --ior 'x' is not a number" + HelpHint("sample")},
      // Read whole as strtod reads it, or refused: strtod stops at the second sign.
      {"sample --ior 0x1p+-5 --no-volume",
       "orvane-host: --ior '0x1p+-5' is not a number" + HelpHint("sample")},
      // A list with an empty name is named as the help names it.
      {"validate --only loads,,threads",
       "orvane-host: --only expects ID,..., found 'loads,,threads': item 2 is empty" + HelpHint("validate")},
      // An option given twice.
      {"sample --ior 1 --ior 2 --no-volume", "orvane-host: --ior is given twice" + HelpHint("sample")},
      {"sample --invert --invert --no-volume", "orvane-host: --invert is given twice" + HelpHint("sample")},
      {"info --plugin a --plugin b", "orvane-host: --plugin is given twice" + HelpHint("info")},
      // A value given to a flag, and words that no option takes.
      {"sample --invert=3 --no-volume", "orvane-host: --invert takes no value" + HelpHint("sample")},
      {"sample --ior 1 2 --no-volume", "orvane-host: unexpected argument '2'" + HelpHint("sample")},
      {"info -- x", "orvane-host: unexpected argument 'x'" + HelpHint("info")},
      // Options before the command.
      {"--plugin x info", "orvane-host: options go after the command: orvane-host COMMAND --plugin ... (try "
                          "orvane-host --help)"},
      {"help info samples", "orvane-host: help takes one command at most" + HelpHint("")},
      // Help and the version take no value, as no flag does.
      {"info --help=1", "orvane-host: --help takes no value" + HelpHint("info")},
      {"--help=1", "orvane-host: --help takes no value" + HelpHint("")},
      {"--version=2", "orvane-host: --version takes no value" + HelpHint("")},
  });
}

// A list of values reads spaces around its commas; a format word reads in
// any case, as an extension does; help has a help of its own. Each command
// line gives what its plain twin gives.
TEST(Command, ListsFormatsAndHelpReadAsAUserWritesThem) {
  const struct {
    std::string given, plain;
  } cases[] = {
      {"curve --csv --ior '1.6, 2.4'", "curve --csv --ior 1.6,2.4"},
      {"curve --csv --ior ' 1.5 ,\t2 '", "curve --csv --ior 1.5,2"},
      {"sample --normal '0, 0, 1' --direction '0 ,0 , -1'", "sample --normal 0,0,1 --direction 0,0,-1"},
      {"validate --list --only 'loads, release'", "validate --list --only loads,release"},
      {"curve -o - --format SVG", "curve -o - --format svg"},
      {"curve -o - --format Csv", "curve --csv"},
      {"curve -o - --size 300X200", "curve -o - --size 300x200"},
      {"help --help", "help help"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.given);
    const CommandResult given = RunCommand(Host(c.given)), plain = RunCommand(Host(c.plain));
    EXPECT_EQ(0, given.status) << given.err;
    EXPECT_EQ(plain.out, given.out);
    EXPECT_EQ(plain.err, given.err);
  }
  const std::string png = TempFile("upper.png");
  const CommandResult upper =
      RunCommand(Host("preview --size 8x8 --samples 1 --quiet --format PNG -o " + png));
  EXPECT_EQ(0, upper.status) << upper.err;
  EXPECT_EQ(0u, Slurp(png).find("\x89PNG"));
  std::filesystem::remove(png);
  const CommandResult help = RunCommand(Host("help help"));
  EXPECT_EQ(0, help.status) << help.err;
  EXPECT_EQ(0u, help.out.find("Usage: orvane-host help [COMMAND]\n")) << help.out;
  ExpectUsageErrors(
      {
          {"curve -o x.svg --format PNG",
           "the name 'x.svg' says SVG and --format says 'PNG'; give one of them" + HelpHint("curve")},
          {"preview --format SVG -o -", "preview writes PNG" + HelpHint("preview")},
          // An empty item is named by its place, in every list.
          {"curve --csv --ior '1.5, ,2'",
           "--ior expects LIST, found '1.5, ,2': item 2 is empty" + HelpHint("curve")},
          {"preview --ior 1.5,,2 -o x.png",
           "--ior expects LIST, found '1.5,,2': item 2 is empty" + HelpHint("preview")},
          {"curve --csv --ior 1.5,", "--ior expects LIST, found '1.5,': item 2 is empty" + HelpHint("curve")},
          {"curve --csv --ior ,", "--ior expects LIST, found ',': item 1 is empty" + HelpHint("curve")},
          {"sample --normal 0,,1 --direction 0,0,-1",
           "--normal expects X,Y,Z, found '0,,1': item 2 is empty" + HelpHint("sample")},
          {"validate --skip loads,threads,",
           "--skip expects ID,...|ID=REASON, found 'loads,threads,': item 3 is empty" + HelpHint("validate")},
          // A value that is empty altogether needs one.
          {"curve --csv --ior ' '", "--ior needs a value, not ' '" + HelpHint("curve")},
          {"validate --only=", "--only needs a value, not ''" + HelpHint("validate")},
          {"sample --normal '' --direction 0,0,1", "--normal needs a value, not ''" + HelpHint("sample")},
          {"help helps", "unknown command 'helps'" + HelpHint("")},
      },
      "orvane-host: ");
}

// Every integer option says its range when its value is no whole number, and
// when it is one outside the range, however many digits it has.
TEST(Command, AnIntegerOptionSaysItsRange) {
  ExpectUsageErrors(
      {
          {"info --host-version 11.5", "--host-version '11.5' is not a whole number from -2147483648 to "
                                       "2147483647" +
                                           HelpHint("info")},
          {"info --host-version 99999999999", "--host-version 99999999999 is not between -2147483648 and "
                                              "2147483647" +
                                                  HelpHint("info")},
          {"validate --strictness high",
           "--strictness 'high' is not a whole number from 1 to 10" + HelpHint("validate")},
          {"validate --seed 0x10",
           "--seed '0x10' is not a whole number from 0 to 2147483647" + HelpHint("validate")},
          {"validate --seed 99999999999999999999999", "--seed 99999999999999999999999 is not between 0 and "
                                                      "2147483647" +
                                                          HelpHint("validate")},
          {"validate --threads all",
           "--threads 'all' is not a whole number from 1 to 1024" + HelpHint("validate")},
          {"compare --other-module x.so --count many",
           "--count 'many' is not a whole number from 0 to 1000000" + HelpHint("compare")},
          {"compare --other-module x.so --seed ''",
           "--seed '' is not a whole number from 0 to 2147483647" + HelpHint("compare")},
          {"preview --samples 1e3 -o x.png",
           "--samples '1e3' is not a whole number from 1 to 4096" + HelpHint("preview")},
          {"preview --threads ' 2' -o x.png",
           "--threads ' 2' is not a whole number from 1 to 1024" + HelpHint("preview")},
          {"preview --size 8xhigh -o x.png",
           "--size height 'high' is not a whole number from 1 to 16384" + HelpHint("preview")},
          {"curve --csv --size Wx8",
           "--size width 'W' is not a whole number from 1 to 16384" + HelpHint("curve")},
      },
      "orvane-host: ");
}

// A word after samples says that it reads standard input, and how to give
// it the file the word names.
TEST(Command, SamplesNamesStandardInputForAWordGiven) {
  const ScratchFolder folder;
  std::ofstream(folder.path() + "/lines.txt") << "1.6 0 none\n";
  std::ofstream(folder.path() + "/my lines") << "1.6 0 none\n";
  const std::string hint = "; samples reads standard input";
  ExpectUsageErrors(
      {
          {"samples lines.txt",
           "unexpected argument 'lines.txt'" + hint + " (< lines.txt)" + HelpHint("samples")},
          {"samples -- lines.txt",
           "unexpected argument 'lines.txt'" + hint + " (< lines.txt)" + HelpHint("samples")},
          {"samples 'my lines'",
           "unexpected argument 'my lines'" + hint + " (< 'my lines')" + HelpHint("samples")},
          // No file of that name, or a folder: nothing to redirect.
          {"samples 1.6 0 none", "unexpected argument '1.6'" + hint + HelpHint("samples")},
          {"samples .", "unexpected argument '.'" + hint + HelpHint("samples")},
          // Another command says nothing of standard input.
          {"info lines.txt", "unexpected argument 'lines.txt'" + HelpHint("info")},
      },
      "orvane-host: ", [&](const std::string &arguments) {
        return RunCommand("cd '" + folder.path() + "' && " + Host(arguments));
      });
}

// A refused command line says what would have worked, where the host can
// tell.
TEST(Command, ErrorsPointToTheFix) {
  const std::string module = BuiltPluginFolder() + "/" + kLinuxModule;
  ExpectUsageErrors(
      {
          // The nearest name, when it is close.
          {"sampel", "unknown command 'sampel'; did you mean 'sample'?" + HelpHint("")},
          {"help sampels", "unknown command 'sampels'; did you mean 'samples'?" + HelpHint("")},
          {"validate --stricness 3",
           "unknown option '--stricness'; did you mean '--strictness'?" + HelpHint("validate")},
          {"preview --out x.png", "unknown option '--out'; did you mean '--output'?" + HelpHint("preview")},
          {"curve --sizes 3", "unknown option '--sizes'; did you mean '--size'?" + HelpHint("curve")},
          {"curve --colour 3", "unknown option '--colour'" + HelpHint("curve")},
          {"-V", "unknown option '-V'" + HelpHint("")},
          // A module named where the folder belongs, and the other way round.
          {"info --module /abs/path/" + kWindowsX86Module, "module name '/abs/path/" + kWindowsX86Module +
                                                               "' is not a file name; "
                                                               "give --plugin /abs/path --module " +
                                                               kWindowsX86Module},
          {"info --plugin " + module, "plug-in folder " + module + " is a file: give --plugin " +
                                          BuiltPluginFolder() + " --module " + kLinuxModule},
          // The name of the file and the format disagree.
          {"curve -o c.svg --format png",
           "the name 'c.svg' says SVG and --format says 'png'; give one of them" + HelpHint("curve")},
          {"preview -o x.svg --format png",
           "the name 'x.svg' says SVG and --format says 'png'; give one of them" + HelpHint("preview")},
          // An option where a file was meant.
          {"preview -o --", "-o needs FILE.png, not the option '--'" + HelpHint("preview")},
          {"validate --json --junit x.xml",
           "--json needs FILE, not the option '--junit'" + HelpHint("validate")},
          {"info --plugin=", "--plugin needs a value, not ''" + HelpHint("info")},
      },
      "orvane-host: ");
}

// Standard output takes the format --format names, else SVG for curve; a
// picture is refused onto a terminal, by any name of a descriptor that leads
// there or of the terminal's device.
TEST(Command, StandardOutputTakesTheFormatGiven) {
  EXPECT_EQ(0u, RunCommand(Host("curve -o -")).out.find("<?xml"));
  EXPECT_EQ(0u, RunCommand(Host("curve -o - --format csv")).out.find("angle"));
  EXPECT_EQ(0u, RunCommand(Host("curve -o - --format png")).out.find("\x89PNG"));
  if (std::system("script --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) to give a terminal";
  const struct {
    const char *command, *error;
  } cases[] = {
      {"preview -o -", "standard output is a terminal; redirect it or give -o FILE"},
      {"preview -o /dev/stdout", "standard output is a terminal; redirect it or give -o FILE"},
      {"preview -o /dev/fd/1", "standard output is a terminal; redirect it or give -o FILE"},
      {"curve -o - --format png", "standard output is a terminal; redirect it or give -o FILE"},
      {"curve -o /proc/self/fd/1 --format png", "standard output is a terminal; redirect it or give -o FILE"},
      {"preview -o /dev/fd/2", "'/dev/fd/2' is a terminal; give -o FILE"},
      // A terminal named as a device, not as a descriptor.
      {"preview -o /dev/tty", "'/dev/tty' is a terminal; give -o FILE"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.command);
    const CommandResult result = RunCommand("script -qec '" + Host(c.command) + "' /dev/null");
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(std::string::npos, result.out.find("PNG")) << "no picture reached the terminal";
    EXPECT_NE(std::string::npos, result.out.find(std::string("orvane-host: ") + c.error)) << result.out;
  }
  // Text is written there as asked.
  const CommandResult text =
      RunCommand("script -qec '" + Host("curve -o /dev/stdout --format svg") + "' /dev/null");
  EXPECT_EQ(0, text.status);
  EXPECT_NE(std::string::npos, text.out.find("<svg")) << text.out;
}

// A module that moves the working folder at its system init moves none of
// the paths the command line gave: they were made absolute before it loaded.
TEST(Command, PathsHoldWhenTheModuleMovesTheWorkingFolder) {
  namespace fs = std::filesystem;
  const std::string folder = TempFile("moved");
  fs::create_directories(folder);
  fs::copy(Fixture("chdir"), folder + "/plugin", fs::copy_options::recursive);
  const std::string in_folder = "cd '" + folder + "' && ";
  const CommandResult curve = RunCommand(in_folder + Host("curve -o out.svg --plugin plugin"));
  EXPECT_EQ(0, curve.status) << curve.err;
  EXPECT_EQ(0u, Slurp(folder + "/out.svg").find("<?xml"));
  EXPECT_FALSE(fs::exists(folder + "/plugin/out.svg"));
  const CommandResult info = RunCommand(in_folder + Host("info --plugin plugin"));
  EXPECT_EQ(0, info.status) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("\"Hostile\"")) << info.out;
  fs::remove_all(folder);
}

TEST(Command, EveryCommandHasHelpAndTheHostItsVersion) {
  EXPECT_EQ(RunCommand(Host("--help")).out, RunCommand(Host("help")).out);
  EXPECT_EQ(RunCommand(Host("validate --help")).out, RunCommand(Host("help validate")).out);
  const CommandResult version = RunCommand(Host("--version"));
  EXPECT_EQ(0, version.status);
  EXPECT_EQ("orvane-host " ORVANE_TEST_VERSION "\n", version.out);
  for (const std::string &command : CommandNames()) {
    SCOPED_TRACE(command);
    const CommandResult help = RunCommand(Host(command + " --help"));
    EXPECT_EQ(0, help.status) << help.err;
    EXPECT_NE(std::string::npos, help.out.find("Usage: orvane-host " + command)) << help.out;
    // Every command takes the options that pick the module.
    EXPECT_NE(std::string::npos, help.out.find("--plugin DIR")) << help.out;
    EXPECT_NE(std::string::npos, help.out.find("--module FILE")) << help.out;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

// The text a help gives for an option, however its lines are wrapped.
std::string Unwrapped(const std::string &text) {
  std::string out;
  for (const char c : text)
    if (!(c == ' ' || c == '\n') || (!out.empty() && out.back() != ' ')) out += c == '\n' ? ' ' : c;
  return out;
}

// The row of command's help for option ("-o" names "-o, --output FILE"),
// and a failure of the test, and no row, where there is none.
OptionRow RowFor(const std::string &command, const std::string &option) {
  for (const OptionRow &row : HelpRows(command))
    if (row.term == option || row.term.rfind(option + " ", 0) == 0 || row.term.rfind(option + ",", 0) == 0)
      return row;
  ADD_FAILURE() << command << " has no option " << option;
  return {};
}

// Every command's help shows each of its options, the term and what it is,
// with what requires it and its default, and the command's note; and the
// defaults it shows are the host's own.
TEST(Command, HelpShowsDefaultsAndWhatIsRequired) {
  for (const std::string &command : CommandNames()) {
    SCOPED_TRACE(command);
    const std::string help = Unwrapped(RunCommand(Host(command + " --help")).out);
    for (const OptionRow &row : HelpRows(command)) {
      std::string marks = row.required;
      if (!row.fallback.empty()) marks += (marks.empty() ? "default: " : "; default: ") + row.fallback;
      const std::string shown = row.term + " " + row.help + (marks.empty() ? "" : " (" + marks + ")");
      EXPECT_NE(std::string::npos, help.find(Unwrapped(shown))) << shown << "\nin:\n" << help;
    }
    EXPECT_NE(std::string::npos, help.find(Unwrapped(HelpNote(command)))) << help;
  }

  const PreviewOptions preview;
  const CurveSize plot;
  const CheckOptions validate;
  std::string curve_iors;
  for (const float ior : DefaultCurveIors()) curve_iors += (curve_iors.empty() ? "" : ",") + FormatFloat(ior);
  const struct {
    const char *command, *option;
    std::string fallback; // what the default shown holds
    std::string required; // what the requirement shown holds; "" for none
  } cases[] = {
      {"sample", "--ior", FormatFloat(kFresnelDefaultIor), ""},
      {"sample", "--normal", "", "required without --no-volume"},
      {"sample", "--direction", "", "required without --no-volume"},
      {"preview", "--ior", FormatFloat(kFresnelDefaultIor), ""},
      {"preview", "--size", std::to_string(preview.width) + "x" + std::to_string(preview.height), ""},
      {"preview", "--samples", std::to_string(preview.samples), ""},
      {"preview", "-o", "", "required"},
      {"curve", "--ior", curve_iors, ""},
      {"curve", "--size", std::to_string(plot.width) + "x" + std::to_string(plot.height), ""},
      {"curve", "-o", "", "required without --csv"},
      {"validate", "--strictness", std::to_string(validate.strictness), ""},
      {"validate", "--seed", std::to_string(validate.seed), ""},
      {"validate", "--timeout", FormatNumber(validate.timeout), ""},
      {"info", "--host-version", std::to_string(HostOptions().version), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.option);
    const OptionRow row = RowFor(c.command, c.option);
    EXPECT_EQ(c.required, row.required);
    if (c.fallback.empty()) {
      EXPECT_EQ("", row.fallback);
    } else {
      EXPECT_NE(std::string::npos, row.fallback.find(c.fallback)) << row.fallback;
    }
  }
}

TEST(Command, ATruncatedMacModuleIsNamed) {
  // A Mach-O header for an x86-64 dylib with five load commands, and nothing
  // after it.
  ScratchPlugin plugin;
  const unsigned char header[32] = {0xCF, 0xFA, 0xED, 0xFE, 0x07, 0x00, 0x00, 0x01, 0x03, 0x00,
                                    0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
  std::FILE *file = std::fopen((plugin.folder() + "/" + kMacOSModule).c_str(), "wb");
  std::fwrite(header, 1, sizeof header, file);
  std::fclose(file);
  ExpectUsageError(RunCommand(Host("info --module " + kMacOSModule + " --plugin " + plugin.folder())),
                   "orvane-host: " + plugin.folder() + "/" + kMacOSModule +
                       " cannot be loaded: the Mach-O file is truncated: load command 0 at offset 32 "
                       "needs 8 bytes, and the file has 32");
}

// A module of another platform is named as one, with the host that loads it;
// a folder without this platform's module says which modules it holds.
TEST(Command, AModuleOfAnotherPlatformIsNamed) {
  const std::string package = PackageFolder();
  if (package.empty()) GTEST_SKIP() << kNoPackage;
  ExpectUsageError(RunCommand(Host("info --module " + kWindowsX64Module + " --plugin " + package)),
                   "orvane-host: " + package + "/" + kWindowsX64Module +
                       " is a Windows x86-64 module: load it with the x86-64 orvane-host.exe (on "
                       "Windows or under Wine)");
  ExpectUsageError(RunCommand(Host("info --module " + kWindowsX86Module + " --plugin " + package)),
                   "orvane-host: " + package + "/" + kWindowsX86Module +
                       " is a Windows x86 module: load it with the x86 orvane-host.exe (on Windows or "
                       "under Wine)");
  ExpectUsageError(RunCommand(Host("info --plugin " + package)),
                   "orvane-host: no module (*.so) in plug-in folder " + package + "; it holds " +
                       kWindowsX86Module + " (Windows x86), " + kWindowsX64Module + " (Windows x86-64), " +
                       kMacOSModule +
                       " (macOS "
                       "x86-64, which --module " +
                       kMacOSModule + " loads)");
}

// A module that crashes a command: one line naming the module, what the host
// was doing and the signal, the way to the validator, and exit status 3.
TEST(Command, AModuleThatCrashesIsNamedWithStatusThree) {
#if ORVANE_UNDER_SANITIZERS
  GTEST_SKIP() << "under the sanitizers their own report stands for this line";
#endif
  const struct {
    std::string fixture, command, doing;
  } cases[] = {{"crash_in_start", "info", "its start"},
               {"crash_in_output", "sample --normal 0,0,1 --direction 0,0,-1", "the sample command"},
               {"crash_in_output", "preview --size 8x8 --samples 1 -o /dev/null", "the preview command"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture + ": " + c.command);
    const std::string folder = Fixture(c.fixture);
    const CommandResult result = RunCommand(Host(c.command + " --plugin " + folder));
    EXPECT_EQ(3, result.status);
    EXPECT_EQ("orvane-host: " + folder + "/" + c.fixture + ".so crashed in " + c.doing + " (SIGSEGV); " +
                  HostCommand() + " validate --plugin " + folder + " --module " + c.fixture +
                  ".so runs each check apart\n",
              result.err);
  }
}

// The crash line's way to the validator runs as printed from a shell and
// validates the module that crashed, also one a shell or the command line
// would otherwise take apart, and one in a folder thousands of bytes long:
// the line is whole, the module's path and the command in it too.
TEST(Command, TheCrashLinesValidateCommandRunsTheModuleThatCrashed) {
#if ORVANE_UNDER_SANITIZERS
  GTEST_SKIP() << "under the sanitizers their own report stands for this line";
#endif
  const std::string odd = TempFile("a $(folder) `x`");
  std::string long_folder = odd;
  for (int level = 0; level < 12; ++level)
    long_folder += "/" + std::string(250, static_cast<char>('a' + level));
  for (const std::string &folder : {odd, long_folder}) {
    SCOPED_TRACE(folder.size());
    std::filesystem::create_directories(folder);
    std::filesystem::copy(Fixture("crash_in_output"), folder, std::filesystem::copy_options::recursive);
    std::filesystem::rename(folder + "/crash_in_output.so", folder + "/-x.so");
    const CommandResult result =
        RunCommand(Host("sample --normal 0,0,1 --direction 0,0,-1 --module=-x.so --plugin '" + folder + "'"));
    EXPECT_EQ(3, result.status) << result.err;
    EXPECT_EQ(0u,
              result.err.find("orvane-host: " + folder + "/-x.so crashed in the sample command (SIGSEGV)"))
        << result.err;
    EXPECT_EQ(1u, Lines(result.err)) << result.err;
    const std::string before = "); " + HostCommand() + " validate ", after = " runs each check apart\n";
    const size_t start = result.err.find(before), end = result.err.rfind(after);
    ASSERT_NE(std::string::npos, start) << result.err;
    ASSERT_NE(std::string::npos, end) << result.err;
    EXPECT_EQ(result.err.size(), end + after.size()) << result.err;
    const std::string command = result.err.substr(start + 3, end - start - 3);
    const CommandResult validate = RunCommand(command + " --only finite-output");
    EXPECT_EQ(1, validate.status) << command << "\n" << validate.err;
    EXPECT_NE(std::string::npos, validate.out.find("FAIL finite-output: ")) << validate.out;
  }
  std::filesystem::remove_all(odd);
}

TEST(Command, AFileThatIsNoModuleIsNamed) {
  ScratchPlugin plugin;
  std::FILE *file = std::fopen((plugin.folder() + "/" + kLinuxModule).c_str(), "w");
  std::fputs("not a module", file);
  std::fclose(file);
  const CommandResult result = RunCommand(Host("info --plugin " + plugin.folder()));
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(0u,
            result.err.find("orvane-host: " + plugin.folder() + "/" + kLinuxModule + " cannot be loaded: "))
      << result.err;
  EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n'));
}

} // namespace
} // namespace orvane::test
