// orvane-host compare: two modules side by side over one seeded sample set,
// bit-identical or within a tolerance, or the first differing samples lines,
// each naming both modules and reproduced by samples with either module.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "cli/colour_tolerance.h"
#include "samples/sample_generator.h"
#include "support/colour_text.h"
#include "test_support.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// compare with arguments, run from the folder working, so that the paths
// its lines show are known: from there for a module inside it, else whole.
CommandResult CompareFrom(const std::string &working, const std::string &arguments) {
  return RunCommand("cd '" + working + "' && " + Host("compare " + arguments));
}

// How compare's lines name a Linux module, by the path they show.
std::string Named(const std::string &shown) { return "'" + shown + "' (Linux x86-64)"; }
std::string BuiltModule() { return BuiltPluginFolder() + "/" + kLinuxModule; }
std::string FixtureModule(const std::string &name) { return Fixture(name) + "/" + name + ".so"; }

// How many samples a run of --count count compares.
std::string Compared(size_t count) { return std::to_string(EdgeCaseSamples().size() + count); }

TEST(Compare, TwoCopiesOfOneBuildAreBitIdenticalAndNamedFromTheWorkingFolder) {
  ScratchFolder working;
  fs::copy(BuiltPluginFolder(), working.path() + "/kept", fs::copy_options::recursive);
  const CommandResult result = CompareFrom(working.path(), "--count 100 --seed 5 --other-plugin kept");
  EXPECT_EQ(0, result.status) << result.err;
  // The edge cases and 100 random samples; the first module lies outside the
  // working folder, the second inside it.
  EXPECT_EQ(Compared(100) + " samples, bit-identical between " + Named(BuiltModule()) + " and " +
                Named("kept/" + kLinuxModule) + "\n",
            result.out);
  EXPECT_EQ("", result.err);
}

TEST(Compare, DifferingModulesGiveTheFirstDifferingLinesWithBothColoursAndModules) {
  ScratchFolder working;
  const std::string bright = Fixture("bright_reflectance");
  const std::string built_name = Named(BuiltModule()),
                    bright_name = Named(FixtureModule("bright_reflectance"));
  const CommandResult result = CompareFrom(working.path(), "--count 400 --other-plugin " + bright);
  EXPECT_EQ(1, result.status) << result.err;
  const std::vector<std::string> lines = LinesOf(result.out);
  ASSERT_EQ(11u, lines.size()) << result.out;
  EXPECT_EQ("'1.6 0 0 0 1 0 0 -1': 0.053254444 from " + built_name + ", 0.058579892 from " + bright_name +
                ", 1429539 units in the last place apart",
            lines[0]);
  EXPECT_EQ("compare: ", lines.back().substr(0, 9)) << lines.back();
  const std::string tail = " of " + Compared(400) + " samples differ between " + built_name + " and " +
                           bright_name + " (the first 10 shown)";
  ASSERT_LE(tail.size(), lines.back().size());
  EXPECT_EQ(tail, lines.back().substr(lines.back().size() - tail.size())) << lines.back();
  // Each line, pasted into samples, gives each module's colour.
  const std::string first_from = " from " + built_name + ", ", second_from = " from " + bright_name;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string &line = lines[i];
    const size_t end = line.find("': ");
    const size_t from = line.find(first_from);
    const size_t second_end = line.find(second_from);
    ASSERT_TRUE(end != std::string::npos && from != std::string::npos && second_end != std::string::npos)
        << line;
    const std::string sample = line.substr(1, end - 1);
    const std::string first = line.substr(end + 3, from - end - 3);
    const std::string second = line.substr(from + first_from.size(), second_end - from - first_from.size());
    for (const auto &[plugin, grey] :
         {std::pair{std::string(), first}, std::pair{" --plugin " + bright, second}})
      EXPECT_EQ(grey + " " + grey + " " + grey + "\n",
                RunCommand(Host("samples" + plugin), sample + "\n").out)
          << line;
  }
}

// What --ulp lets through, over modules whose greys differ in one way each:
// the verdict line says what tolerance held, and the lines say how far apart
// the colours lie, or show their bits where their texts are alike.
TEST(Compare, ATolerancePassesWhatItHoldsAndNamesIt) {
  ScratchFolder working;
  const struct {
    const char *first, *second; // fixtures; "": the built module
    const char *ulp;
    int status;
    std::string first_line; // "": none
    std::string verdict;    // the verdict after its count ("compare: N" or "N samples")
  } cases[] = {
      // Zeros of both signs: apart bit for bit, 0 units apart within any
      // tolerance.
      {"", "negative_black", "0", 1,
       "'1.6 1 1 0 0 0 0 -1': 0 from {1}, -0 from {2}, a zero of the other sign", " samples differ between "},
      {"", "negative_black", "1", 0, "", " samples within 1 unit in the last place between "},
      // One unit in the last place where the normal's length is extreme.
      {"", "one_unit_at_extremes", "0", 1, "", " samples differ between "},
      {"", "one_unit_at_extremes", "1", 0, "", " samples within 1 unit in the last place between "},
      // NaNs of other payloads: their bits shown, since their texts are
      // alike; within a tolerance a NaN matches any NaN.
      {"nan_for_white", "other_nan_for_white", "0", 1,
       "'1.6 0 1 0 0 0 0 -1': nan (bits 0x7fc00000) from {1}, nan (bits 0x7fc00001) from {2}",
       " samples differ between "},
      {"nan_for_white", "other_nan_for_white", "3", 0, "",
       " samples within 3 units in the last place between "},
      // A NaN matches no number, however wide the tolerance.
      {"nan_for_white", "", "2147483647", 1, "'1.6 0 1 0 0 0 0 -1': nan from {1}, 1 from {2}",
       " samples differ by more than 2147483647 units in the last place between "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.first) + " and " + c.second + " within " + c.ulp);
    const auto folder = [](const char *fixture) { return *fixture ? Fixture(fixture) : BuiltPluginFolder(); };
    const auto name = [](const char *fixture) {
      return Named(*fixture ? FixtureModule(fixture) : BuiltModule());
    };
    const CommandResult result =
        CompareFrom(working.path(), "--count 200 --plugin " + folder(c.first) + " --other-plugin " +
                                        folder(c.second) + " --ulp " + c.ulp);
    EXPECT_EQ(c.status, result.status) << result.err;
    EXPECT_EQ("", result.err);
    const std::vector<std::string> lines = LinesOf(result.out);
    ASSERT_FALSE(lines.empty());
    if (!c.first_line.empty()) {
      std::string expected = c.first_line;
      expected.replace(expected.find("{1}"), 3, name(c.first));
      expected.replace(expected.find("{2}"), 3, name(c.second));
      EXPECT_EQ(expected, lines[0]);
    } else {
      EXPECT_EQ(c.status == 0 ? 1u : 11u, lines.size()) << result.out;
    }
    const std::string &verdict = lines.back();
    const std::string between = c.verdict + name(c.first) + " and " + name(c.second);
    EXPECT_NE(std::string::npos, verdict.find(between)) << verdict;
    EXPECT_EQ(0u, verdict.find(c.status == 0 ? Compared(200) : "compare: ")) << verdict;
  }
}

// Within a tolerance, the verdict counts the samples that held it without
// the same bits: those that differ bit for bit, or none.
TEST(Compare, WithinAToleranceTheVerdictCountsWhatIsNotBitIdentical) {
  ScratchFolder working;
  const std::string other = "--count 300 --other-plugin " + Fixture("one_unit_at_extremes");
  const std::vector<std::string> exact = LinesOf(CompareFrom(working.path(), other).out);
  const std::vector<std::string> within = LinesOf(CompareFrom(working.path(), other + " --ulp 1").out);
  ASSERT_FALSE(exact.empty());
  ASSERT_EQ(1u, within.size());
  const std::string differed = exact.back().substr(9, exact.back().find(' ', 9) - 9);
  EXPECT_NE("0", differed);
  const std::string count = " (" + differed + " not bit-identical)";
  ASSERT_LE(count.size(), within[0].size());
  EXPECT_EQ(count, within[0].substr(within[0].size() - count.size())) << within[0];
  // Two copies of one build: all of them the same bits.
  fs::copy(BuiltPluginFolder(), working.path() + "/kept", fs::copy_options::recursive);
  const std::string same = CompareFrom(working.path(), "--count 10 --ulp 2 --other-plugin kept").out;
  EXPECT_EQ(Compared(10) + " samples within 2 units in the last place between " + Named(BuiltModule()) +
                " and " + Named("kept/" + kLinuxModule) + " (all bit-identical)\n",
            same);
}

// The path a line shows is the user's folder name: escaped, so that it
// cannot break the line or steer a terminal.
TEST(Compare, AModulesPathIsEscapedInItsLines) {
  ScratchFolder working;
  const std::string odd = "odd\n\x1b[2Jname";
  fs::copy(BuiltPluginFolder(), working.path() + "/" + odd, fs::copy_options::recursive);
  const CommandResult result =
      CompareFrom(working.path(), "--count 5 --other-plugin \"$(printf 'odd\\n\\033[2Jname')\"");
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(Compared(5) + " samples, bit-identical between " + Named(BuiltModule()) + " and " +
                Named("odd\\n\\x1B[2Jname/" + kLinuxModule) + "\n",
            result.out);
}

TEST(Compare, ASecondModuleIsNeededAndMustBeAnotherFile) {
  const std::string built = ORVANE_TEST_PLUGIN_DIR;
  ExpectUsageErrors(
      {
          {"compare", "compare needs a second module: --other-plugin DIR, --other-module FILE or both" +
                          HelpHint("compare")},
          {"compare --other-plugin " + built, "both modules are the file " + built + "/" + kLinuxModule +
                                                  "; name a second one" + HelpHint("compare")},
          {"compare --other-module " + kLinuxModule, "both modules are the file " + built + "/" +
                                                         kLinuxModule + "; name a second one" +
                                                         HelpHint("compare")},
          {"compare --other-plugin " + built + "/" + kLinuxModule,
           "--other-plugin " + built + "/" + kLinuxModule + " is a file: give --other-plugin " + built +
               " --other-module " + kLinuxModule + HelpHint("compare")},
          {"compare --other-module ../orvane/" + kLinuxModule,
           "module name '../orvane/" + kLinuxModule +
               "' is not a file name; give --other-plugin ../orvane "
               "--other-module " +
               kLinuxModule},
          {"compare --other-plugin . --count -1",
           "--count -1 is not between 0 and 1000000" + HelpHint("compare")},
          {"compare --other-plugin . --ulp -1",
           "--ulp -1 is not between 0 and 2147483647" + HelpHint("compare")},
          {"compare --other-plugin . --ulp 1.5",
           "--ulp '1.5' is not a whole number from 0 to 2147483647" + HelpHint("compare")},
      },
      "orvane-host: ");
  // The advice runs as pasted for a folder with a space in its name.
  const std::string spaced = TempFile("a b");
  std::filesystem::create_directories(spaced);
  std::filesystem::copy_file(built + "/" + kLinuxModule, spaced + "/" + kLinuxModule,
                             std::filesystem::copy_options::overwrite_existing);
  ExpectUsageError(RunCommand(Host("compare --other-plugin '" + spaced + "/" + kLinuxModule + "'")),
                   "orvane-host: --other-plugin " + spaced + "/" + kLinuxModule +
                       " is a file: give --other-plugin '" + spaced + "' --other-module " + kLinuxModule +
                       HelpHint("compare"));
  std::filesystem::remove_all(spaced);
  const CommandResult missing = RunCommand(Host("compare --other-plugin " + TempFile("nowhere")));
  EXPECT_EQ(2, missing.status);
  EXPECT_NE(std::string::npos, missing.err.find("does not exist")) << missing.err;
  EXPECT_EQ("", missing.out);
}

// How a tolerance treats each kind of float, component by component.
TEST(ColourTolerance, EachKindOfFloatMatchesAsTheToleranceSays) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float max = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float one_up = std::nextafter(1.0f, 2.0f), two_up = std::nextafter(one_up, 2.0f);
  const struct {
    float a, b;
    uint32_t units;
    bool match;
  } cases[] = {
      {1.0f, 1.0f, 0, true},
      {1.0f, one_up, 0, false},
      {1.0f, one_up, 1, true},
      {1.0f, two_up, 1, false},
      {two_up, 1.0f, 2, true},
      {0.0f, -0.0f, 0, false},
      {0.0f, -0.0f, 1, true},
      {tiny, -tiny, 1, false}, // across zero: two units apart
      {tiny, -tiny, 2, true},
      {nan, nan, 0, true},
      {nan, std::nanf("1"), 0, false},
      {nan, std::nanf("1"), 1, true},
      {nan, -nan, 1, true},
      {nan, 1.0f, 0xffffffffu, false},
      {1.0f, nan, 0xffffffffu, false},
      {inf, inf, 0, true},
      {inf, max, 0xffffffffu, false},
      {max, inf, 5, false},
      {inf, -inf, 0xffffffffu, false},
      {-max, max, 0xffffffffu, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(ColourBitsText({c.a, c.a, c.a}) + " and " + ColourBitsText({c.b, c.b, c.b}) + " within " +
                 std::to_string(c.units));
    EXPECT_EQ(c.match, ComponentsMatch(c.a, c.b, c.units));
    EXPECT_EQ(c.match, ComponentsMatch(c.b, c.a, c.units));
  }
  // A colour matches only when every component does.
  EXPECT_FALSE(ColoursMatch({1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, two_up}, 1));
  EXPECT_TRUE(ColoursMatch({1.0f, 1.0f, 1.0f}, {one_up, 1.0f, two_up}, 2));
}

TEST(ColourTolerance, TheLinesSayHowFarApartAndTheBits) {
  const float one_up = std::nextafter(1.0f, 2.0f);
  const float three_up = std::nextafter(std::nextafter(one_up, 2.0f), 2.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The component that lies farthest sets the distance.
  EXPECT_EQ(", 3 units in the last place apart", ColoursApart({1, 1, 1}, {one_up, 1, three_up}));
  EXPECT_EQ(", a zero of the other sign", ColoursApart({0, 0, 0}, {-0.0f, -0.0f, -0.0f}));
  EXPECT_EQ("", ColoursApart({1, 1, 1}, {nan, 1, one_up}));
  // Farther apart than any count in six digits.
  EXPECT_EQ(", 2130706432 units in the last place apart", ColoursApart({-1, -1, -1}, {1, 1, 1}));
  EXPECT_EQ("nan (bits 0x7fc00001)", ColourBitsText({std::nanf("1"), std::nanf("1"), std::nanf("1")}));
  EXPECT_EQ("(nan, 0.5, 0.5) (bits 0x7fc00000 0x3f000000 0x3f000000)", ColourBitsText({nan, 0.5f, 0.5f}));
  EXPECT_EQ("bit-identical", ToleranceWords(0));
  EXPECT_EQ("within 1 unit in the last place", ToleranceWords(1));
}

// compare --samples: the samples lines of a file, or of standard input, as
// samples reads them, in place of the seeded set; and the file validate
// --save-failures writes, each of whose samples a module built otherwise
// differs on.
TEST(Compare, TakesTheSamplesOfAFile) {
  const ScratchFolder scratch;
  const std::string file = scratch.path() + "/samples";
  Spill(file, "# two with a surface, two without\n\n1.6 0 0 0 1 0 0 -1\r\n1.6 1 none\n  1.5 0 0 0 1 none\n"
              "2.42 1 0 0.6 0.8 0.3 0.2 -0.9");
  const ScratchPlugin copy;
  // Run from a folder of no module, so that the lines show both paths whole.
  const std::string away = "cd '" + scratch.path() + "' && ";
  const std::string between_copies =
      " between " + Named(BuiltModule()) + " and " + Named(copy.folder() + "/" + kLinuxModule) + "\n";
  EXPECT_EQ("4 samples, bit-identical" + between_copies,
            RunCommand(away + Host("compare --samples " + file + " --other-plugin " + copy.folder())).out);
  EXPECT_EQ("4 samples, bit-identical" + between_copies,
            RunCommand(away + Host("compare --samples - --other-plugin " + copy.folder()), Slurp(file)).out);
  const std::string bright = Fixture("bright_reflectance");
  const std::string built_name = Named(BuiltModule()),
                    bright_name = Named(FixtureModule("bright_reflectance"));
  const CommandResult differing =
      RunCommand(away + Host("compare --samples " + file + " --other-plugin " + bright));
  EXPECT_EQ(1, differing.status);
  EXPECT_EQ("'1.6 0 0 0 1 0 0 -1': 0.053254444 from " + built_name + ", 0.058579892 from " + bright_name +
                ", 1429539 units in the last place apart",
            LinesOf(differing.out).at(0));
  EXPECT_EQ("compare: 2 of 4 samples differ between " + built_name + " and " + bright_name,
            LinesOf(differing.out).back());

  const std::string failures = scratch.path() + "/failures";
  RunCommand(Host("validate --only fresnel-reference --strictness 2 --save-failures " + failures +
                  " --plugin " + bright));
  size_t saved = 0;
  for (const std::string &line : LinesOf(Slurp(failures))) saved += !line.empty() && line[0] != '#';
  ASSERT_LT(0u, saved);
  const CommandResult each =
      RunCommand(away + Host("compare --samples " + failures + " --other-plugin " + bright));
  EXPECT_EQ("compare: " + std::to_string(saved) + " of " + std::to_string(saved) +
                " samples differ between " + built_name + " and " + bright_name + " (the first 10 shown)",
            LinesOf(each.out).back());
}

TEST(Compare, ASampleFileItCannotTakeIsNamedWithItsLine) {
  const ScratchFolder scratch;
  const std::string dir = scratch.path(), other = " --other-plugin " + Fixture("bright_reflectance");
  Spill(dir + "/short", "1.6 0 none\n1.6 0 0\n");
  std::string many;
  for (int i = 0; i <= 1000000; ++i) many += "1 0 none\n";
  Spill(dir + "/many", many);
  const struct {
    std::string arguments;
    std::string error;
  } refused[] = {
      {"--samples " + dir + "/short",
       dir + "/short:2: found 3 fields, the last '0', not none: expected 8 (IOR INVERT NX NY NZ DX DY DZ), 6 "
             "(IOR INVERT NX NY NZ none) or 3 (IOR INVERT none)"},
      {"--samples " + dir + "/many", dir + "/many holds more than 1000000 samples"},
      {"--samples " + dir, "cannot read " + dir + ": Is a directory"},
      {"--samples " + dir + "/none", "cannot read " + dir + "/none: No such file or directory"},
      {"--samples /dev/zero", "/dev/zero:1: longer than 65536 bytes"},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.arguments);
    ExpectRefused(RunCommand(Host("compare " + c.arguments + other)), "orvane-host: " + c.error);
  }
  ExpectUsageErrors({{"compare --samples " + dir + "/short --seed 3" + other,
                      "--samples gives the samples; --seed is for the seeded set" + HelpHint("compare")},
                     {"compare --count 5 --samples " + dir + "/short" + other,
                      "--samples gives the samples; --count is for the seeded set" + HelpHint("compare")}},
                    "orvane-host: ");
}

} // namespace
} // namespace orvane::test
