// validate --save-failures: the failing samples of the checks, each a samples
// line after the comment that names its check and says what was expected and
// seen, which samples and compare --samples take back; a bound on what a
// check keeps; and the file written as the reports are.
#include <gtest/gtest.h>

#include <sstream>

#include "support/filtered_thread.h"
#include "support/sanitizers.h"
#include "test_support.h"
#include "validate/checks/law_trial.h"
#include "validate/model/failing_samples.h"

namespace orvane::test {
namespace {

// How a crash of the module reads; under a sanitizer, the sanitizer ends
// the check's process with its own exit status.
#if ORVANE_UNDER_SANITIZERS
const std::string kCrashed = "expected Output to return, saw the module ended the process (exit status ";
#else
const std::string kCrashed = "expected Output to return, saw the module crashed (SIG";
#endif

// One failing sample of the file: its check, what its comment says after
// the check, and its samples line.
struct Saved {
  std::string check;
  std::string why;
  std::string line;
};

// The file's failing samples, and its comments that precede no samples line.
struct SavedFile {
  std::vector<Saved> samples;
  std::vector<std::string> comments;
};

SavedFile Read(const std::string &text) {
  SavedFile file;
  std::istringstream in(text);
  std::string comment;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) {
      if (!comment.empty()) file.comments.push_back(comment);
      comment = line;
      continue;
    }
    const size_t colon = comment.find(": ");
    EXPECT_NE(std::string::npos, colon) << "a samples line without its comment: " << line;
    if (colon == std::string::npos) continue;
    file.samples.push_back({comment.substr(2, colon - 2), comment.substr(colon + 2), line});
    comment.clear();
  }
  if (!comment.empty()) file.comments.push_back(comment);
  return file;
}

// The samples lines of those of a check.
std::string LinesOf(const std::vector<Saved> &samples, const std::string &check) {
  std::string lines;
  for (const Saved &sample : samples)
    if (sample.check == check) lines += sample.line + "\n";
  return lines;
}

// The greys samples gives for lines, one a line, with the module of plugin
// (the built one for "").
std::vector<std::string> GreysOf(const std::string &lines, const std::string &plugin) {
  const CommandResult shaded =
      RunCommand(Host("samples" + (plugin.empty() ? "" : " --plugin " + plugin)), lines);
  EXPECT_EQ(0, shaded.status) << shaded.err;
  std::vector<std::string> greys;
  std::istringstream in(shaded.out);
  for (std::string r, g, b; in >> r >> g >> b;) greys.push_back(r == g && g == b ? r : "(" + r + ")");
  return greys;
}

// The text of why between lead and the next ", " (or its end).
std::string After(const std::string &why, const std::string &lead) {
  const size_t at = why.find(lead);
  if (at == std::string::npos) return "";
  const size_t start = at + lead.size();
  return why.substr(start, why.find(", ", start) - start);
}

// What a validate run with --save-failures leaves in the file, and its
// exit status.
struct SavedRun {
  int status;
  std::string text;
  SavedFile file;
};

SavedRun RunSaving(const std::string &arguments) {
  const ScratchFolder scratch;
  const std::string path = scratch.path() + "/failures";
  const CommandResult run = RunCommand(Host("validate --timeout " + std::string(kEndingTimeout) +
                                            " --save-failures " + path + " " + arguments));
  const std::string text = Slurp(path);
  return {run.status, text, Read(text)};
}

TEST(SavedFailures, EachCheckKeepsItsFailingSamplesWithWhatWasExpectedAndSeen) {
  const struct {
    const char *fixture;
    std::string arguments;
    std::string check;
    std::string why;  // what every one of the check's comments starts with
    std::string line; // the first of its lines, where it is always the same
  } cases[] = {
      {"ignore_invert", "--only fresnel-reference --strictness 2", "fresnel-reference",
       "expected the reference grey ", "1.6 1 0 0 1 0 0 -1"},
      {"ignore_invert", "--only fresnel-laws --strictness 2", "fresnel-laws", "expected ", ""},
      {"shared_snapshot", "--only many-nodes --strictness 2", "many-nodes",
       "expected the grey the node gives alone, ", ""},
      {"writes_volume_data", "--only finite-output --strictness 2", "finite-output",
       "expected Output to leave the records it is handed as they were and write only its colour, saw it "
       "wrote "
       "into the volume data it was handed, at bumpn.z",
       "1.6 0 0 0 5 0 0 -3"},
      // A crash, from the step the check's process left.
      {"unchecked_ray", "--only fresnel-reference --strictness 2", "fresnel-reference", kCrashed,
       "1.6 0 0 0 1 none"},
      {"output_waits_for_lock", "--only no-system-call", "no-system-call",
       "expected no system call from Output, saw the system call futex", "1.6 0 0 0 1 0 0 -1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fixture + (" " + c.arguments));
    if (c.check == "no-system-call" && WhyNoSystemCallFilter()) continue;
    const SavedRun run = RunSaving(c.arguments + " --plugin " + Fixture(c.fixture));
    EXPECT_EQ(1, run.status);
    ASSERT_FALSE(run.file.samples.empty()) << run.text;
    if (!c.line.empty()) {
      EXPECT_EQ(c.line, run.file.samples.front().line);
    }
    for (const Saved &sample : run.file.samples) {
      EXPECT_EQ(c.check, sample.check) << sample.line;
      EXPECT_EQ(0u, sample.why.find(c.why)) << sample.why;
    }
  }
}

// Each line gives again what its comment says: with the module under test
// the grey seen, with the built module the reference grey expected; for
// many-nodes, whose line renders one node, the grey the node gives alone.
TEST(SavedFailures, TheLinesGiveTheGreysTheirCommentsName) {
  const std::string invert = Fixture("ignore_invert");
  const SavedRun reference = RunSaving("--only fresnel-reference --strictness 2 --plugin " + invert);
  const std::string lines = LinesOf(reference.file.samples, "fresnel-reference");
  const std::vector<std::string> seen = GreysOf(lines, invert), expected = GreysOf(lines, "");
  ASSERT_EQ(reference.file.samples.size(), seen.size());
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    const std::string &why = reference.file.samples[i].why;
    EXPECT_EQ(After(why, "expected the reference grey "), expected[i]) << why;
    EXPECT_EQ(After(why, "saw "), seen[i]) << why;
  }

  const std::string shared = Fixture("shared_snapshot");
  const SavedRun nodes = RunSaving("--only many-nodes --strictness 2 --plugin " + shared);
  const std::vector<std::string> alone = GreysOf(LinesOf(nodes.file.samples, "many-nodes"), shared);
  ASSERT_EQ(nodes.file.samples.size(), alone.size());
  for (size_t i = 0; i < alone.size(); ++i)
    EXPECT_EQ(After(nodes.file.samples[i].why, "the node gives alone, "), alone[i])
        << nodes.file.samples[i].why;
}

// Where a law that compares two samples takes the first of them to be wrong
// (the unscaled sample, for a module wrong on the common path alone), that
// one is kept, not the one the law takes to be right: every line
// fresnel-laws keeps gives another grey with the built module.
TEST(SavedFailures, ALawKeepsTheSampleItTakesToBeWrong) {
  const std::string fixture = Fixture("s_polarised_only");
  const SavedRun run = RunSaving("--only fresnel-laws --strictness 2 --plugin " + fixture);
  EXPECT_EQ(1, run.status);
  const std::string lines = LinesOf(run.file.samples, "fresnel-laws");
  const std::vector<std::string> seen = GreysOf(lines, fixture), built = GreysOf(lines, "");
  ASSERT_EQ(run.file.samples.size(), seen.size());
  ASSERT_EQ(seen.size(), built.size());
  size_t first_wrong = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    const Saved &sample = run.file.samples[i];
    if (sample.why.find("so the unscaled sample is the one wrong") != std::string::npos) ++first_wrong;
    EXPECT_NE(built[i], seen[i]) << sample.why << "\n" << sample.line;
    EXPECT_EQ(After(sample.why, "saw "), seen[i]) << sample.why;
  }
  EXPECT_NE(0u, first_wrong) << run.text;
}

// A module that fails nearly every sample: a check keeps its first failing
// samples up to the bound and counts the rest; fresnel-laws keeps a share of
// every law it finds broken, not only of the first.
TEST(SavedFailures, ACheckKeepsItsFirstFailingSamplesAndCountsTheRest) {
  const SavedRun reference =
      RunSaving("--only fresnel-reference --strictness 5 --plugin " + Fixture("bright_reflectance"));
  EXPECT_EQ(kMostFailingSamples, reference.file.samples.size());
  EXPECT_LT(reference.text.size(), kMostFailingSampleBytes + 4096);
  ASSERT_EQ(4u, reference.file.comments.size()) << reference.text; // the head's three, and the count
  const std::string &more = reference.file.comments.back();
  EXPECT_EQ(0u, more.find("# fresnel-reference: ")) << more;
  EXPECT_NE(std::string::npos, more.find(" more failures left out: a check keeps at most 1000 of its failing "
                                         "samples, in at most 524288 bytes"))
      << more;

  const SavedRun laws = RunSaving("--only fresnel-laws --strictness 5 --plugin " + Fixture("ignore_invert"));
  for (const std::string law :
       {"expected the inverted grey to be one minus the plain grey", "expected a zero cosine",
        "expected an index whose square overflows", "expected a sample without volume data or without a ray",
        "expected a non-finite component"}) {
    size_t kept = 0;
    for (const Saved &sample : laws.file.samples) kept += sample.why.rfind(law, 0) == 0;
    EXPECT_LE(1u, kept) << law;
    EXPECT_GE(kFailingSamplesPerLaw, kept) << law;
  }
}

// The file is written as the reports are: a passing run replaces an old
// file, saying that nothing failed; "-" is standard output, with the check
// lines on standard error; a write that fails fails the run; a run that is
// stopped leaves it marked incomplete (reports_test.cpp).
TEST(SavedFailures, TheFileIsWrittenAsTheReportsAre) {
  const ScratchFolder scratch;
  const std::string path = scratch.path() + "/failures";
  Spill(path, "an old run's samples\n");
  const CommandResult passing = RunCommand(Host("validate --strictness 1 --save-failures " + path));
  EXPECT_EQ(0, passing.status) << passing.err;
  const std::string text = Slurp(path);
  EXPECT_EQ(0u, text.find("# orvane-host validate --save-failures: the failing samples of ")) << text;
  EXPECT_NE(std::string::npos, text.find("\n# no check found a failing sample\n")) << text;
  EXPECT_EQ(std::string::npos, text.find("old run")) << text;
  EXPECT_TRUE(Read(text).samples.empty());

  const CommandResult out = RunCommand(
      Host("validate --only fresnel-invert --plugin " + Fixture("ignore_invert") + " --save-failures -"));
  EXPECT_EQ(1, out.status);
  const SavedFile on_out = Read(out.out);
  ASSERT_EQ(1u, on_out.samples.size()) << out.out;
  EXPECT_EQ("1.6 1 0 0 1 0 0 -1", on_out.samples.front().line);
  EXPECT_EQ(0u, out.err.find("FAIL fresnel-invert: ")) << out.err;

  const CommandResult full = RunCommand(Host("validate --strictness 1 --save-failures /dev/full"));
  EXPECT_EQ(2, full.status);
  EXPECT_NE(std::string::npos, full.err.find("orvane-host: cannot write /dev/full: ")) << full.err;
  const std::string res = std::string(ORVANE_TEST_PLUGIN_DIR) + "/res/failures";
  ExpectRefused(RunCommand(Host("validate --strictness 1 --save-failures " + res)), "orvane-host: " + res);
  ExpectUsageError(RunCommand(Host("validate --strictness 1 --json " + path + " --save-failures " + path)),
                   "orvane-host: --json and --save-failures name the same file '" + path + "'" +
                       HelpHint("validate"));
}

} // namespace
} // namespace orvane::test
