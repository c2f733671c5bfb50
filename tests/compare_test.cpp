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

// std::getline drops the newline, and a newline at the very end adds no empty line: "a\nb\n" gives
// two lines. The tests below rely on this to find the summary in lines.back().
std::vector<std::string> LinesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Compare, TwoCopiesOfOneBuildAreBitIdentical) {
  // The second module has to be a file of its own, because compare refuses to hold a module
  // against itself.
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
  // The exit status tells the outcomes apart: 0 for bit-identical, 1 for differing samples, and 2
  // when the second module cannot be found.
  EXPECT_EQ(1, result.status) << result.err;
  const std::vector<std::string> lines = LinesOf(result.out);
  // Ten differing samples and the summary line. This is an ASSERT because lines[0] and
  // lines.back() are read next.
  ASSERT_EQ(11u, lines.size()) << result.out;
  // The first value is ((1.6 - 1) / (1.6 + 1))^2 = 0.36 / 6.76, within float rounding. The second
  // is about 1.1 times that.
  EXPECT_EQ("'1.6 0 0 0 1 0 0 -1': 0.053254444 from the first module, 0.058579892 from the second", lines[0]);
  EXPECT_EQ(0u, lines.back().find("compare: ")) << lines.back();
  const std::string compared = std::to_string(EdgeCaseSamples().size() + 400);
  EXPECT_NE(std::string::npos, lines.back().find(" of " + compared + " samples differ (the first 10 shown)"))
      << lines.back();
  // Each line, pasted into samples, gives each module's colour.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // A line reads 'SAMPLE': FIRST from the first module, SECOND from the second. The loop stops
    // one short of the end, since the summary has another form.
    const std::string &line = lines[i];
    const size_t end = line.find("': ");
    ASSERT_NE(std::string::npos, end) << line;
    // Drops the quotes. For lines[0] the closing quote is at 19, so the 18 characters from 1 are
    // the sample.
    const std::string sample = line.substr(1, end - 1);
    const size_t from = line.find(" from the first module, ");
    const std::string first = line.substr(end + 3, from - end - 3);
    // 24 is the length of " from the first module, ", so the second value starts at from + 24.
    const std::string second = line.substr(from + 24, line.find(" from the second") - from - 24);
    // An empty plug-in argument runs the host's default module, the one compare took as its first.
    // A grey that compare prints once comes back from samples as three equal components.
    for (const auto &[plugin, grey] :
         {std::pair{std::string(), first}, std::pair{" --plugin " + bright, second}})
      EXPECT_EQ(grey + " " + grey + " " + grey + "\n",
                RunCommand(Host("samples" + plugin), sample + "\n").out)
          << line;
  }
}

TEST(Compare, ASecondModuleIsNeededAndMustBeAnotherFile) {
  const std::string built = ORVANE_TEST_PLUGIN_DIR;
  // Each pair holds the arguments and the whole message after the prefix. With --other-module
  // alone, the folder is the first module's, so the built module's name leads back to the same
  // file.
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
  // A folder or copy left by an interrupted run does no harm: create_directories accepts an
  // existing folder, and the copy overwrites.
  std::filesystem::create_directories(spaced);
  std::filesystem::copy_file(built + "/" + kLinuxModule, spaced + "/" + kLinuxModule,
                             std::filesystem::copy_options::overwrite_existing);
  // The message names the path bare but quotes the folder in its advice, because only the advice
  // is meant for a shell, where the space would split it.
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

} // namespace
} // namespace orvane::test
