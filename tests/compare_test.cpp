// orvane-host compare: two modules side by side over one seeded sample set,
// bit-identical or the first differing samples lines, each of which samples
// reproduces with either module.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "samples/sample_generator.h"
#include "test_support.h"

namespace orvane::test {
namespace {

std::vector<std::string> LinesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Compare, TwoCopiesOfOneBuildAreBitIdentical) {
  ScratchPlugin copy;
  const CommandResult result =
      RunCommand(Host("compare --count 100 --seed 5 --other-plugin " + copy.folder()));
  EXPECT_EQ(0, result.status) << result.err;
  // The edge cases and 100 random samples.
  EXPECT_EQ(std::to_string(EdgeCaseSamples().size() + 100) + " samples, bit-identical\n", result.out);
  EXPECT_EQ("", result.err);
}

TEST(Compare, DifferingModulesGiveTheFirstDifferingLinesWithBothColours) {
  const std::string bright = Fixture("bright_reflectance");
  const CommandResult result = RunCommand(Host("compare --count 400 --other-plugin " + bright));
  EXPECT_EQ(1, result.status) << result.err;
  const std::vector<std::string> lines = LinesOf(result.out);
  ASSERT_EQ(11u, lines.size()) << result.out;
  EXPECT_EQ("'1.6 0 0 0 1 0 0 -1': 0.053254444 from the first module, 0.058579892 from the second", lines[0]);
  EXPECT_EQ(0u, lines.back().find("compare: ")) << lines.back();
  const std::string compared = std::to_string(EdgeCaseSamples().size() + 400);
  EXPECT_NE(std::string::npos, lines.back().find(" of " + compared + " samples differ (the first 10 shown)"))
      << lines.back();
  // Each line, pasted into samples, gives each module's colour.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string &line = lines[i];
    const size_t end = line.find("': ");
    ASSERT_NE(std::string::npos, end) << line;
    const std::string sample = line.substr(1, end - 1);
    const size_t from = line.find(" from the first module, ");
    const std::string first = line.substr(end + 3, from - end - 3);
    const std::string second = line.substr(from + 24, line.find(" from the second") - from - 24);
    for (const auto &[plugin, grey] :
         {std::pair{std::string(), first}, std::pair{" --plugin " + bright, second}})
      EXPECT_EQ(grey + " " + grey + " " + grey + "\n",
                RunCommand(Host("samples" + plugin), sample + "\n").out)
          << line;
  }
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
  EXPECT_EQ("4 samples, bit-identical\n",
            RunCommand(Host("compare --samples " + file + " --other-plugin " + copy.folder())).out);
  EXPECT_EQ("4 samples, bit-identical\n",
            RunCommand(Host("compare --samples - --other-plugin " + copy.folder()), Slurp(file)).out);
  const std::string bright = Fixture("bright_reflectance");
  const CommandResult differing = RunCommand(Host("compare --samples " + file + " --other-plugin " + bright));
  EXPECT_EQ(1, differing.status);
  EXPECT_EQ("'1.6 0 0 0 1 0 0 -1': 0.053254444 from the first module, 0.058579892 from the second",
            LinesOf(differing.out).at(0));
  EXPECT_EQ("compare: 2 of 4 samples differ", LinesOf(differing.out).back());

  const std::string failures = scratch.path() + "/failures";
  RunCommand(Host("validate --only fresnel-reference --strictness 2 --save-failures " + failures +
                  " --plugin " + bright));
  size_t saved = 0;
  for (const std::string &line : LinesOf(Slurp(failures))) saved += !line.empty() && line[0] != '#';
  ASSERT_LT(0u, saved);
  const CommandResult each = RunCommand(Host("compare --samples " + failures + " --other-plugin " + bright));
  EXPECT_EQ("compare: " + std::to_string(saved) + " of " + std::to_string(saved) +
                " samples differ (the first 10 shown)",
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
