// The render checks of orvane-host validate: wrong shading, faults of nodes
// rendering at once and of the records a render hands a node each fail on
// every seed, naming the samples line, call, record or field that shows it.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "test_support.h"
#include "validate/validate_runs.h"

namespace orvane::test {
namespace {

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

} // namespace
} // namespace orvane::test
