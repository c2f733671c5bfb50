// The laws of reflectance against modules built from the plug-in's code with
// one change (the orvane_mutant table of tests/fixtures): each fault fails
// fresnel-laws, as well as fresnel-reference, on every seed from 1 to 20 at
// strictness 5, naming the samples line that shows it and, for a law that
// compares two samples, which of them it takes to be wrong; each build right
// within rounding passes fresnel-laws on every seed from 1 to 30 at
// strictness 2 and 10. The random samples of a lower strictness are the
// first of a higher one's, and no law's verdict on a sample depends on the
// samples after it, so 10 holds every sample the others draw; 2 is the
// smallest run. (The laws check no threads: the ThreadSanitizer run leaves
// these out.)
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "samples/sample_generator.h"
#include "samples/tried_indices.h"
#include "test_support.h"

namespace orvane::test {
namespace {

// The validate runs, each with its arguments, on up to 8 threads at once.
std::vector<CommandResult> ValidateAll(const std::vector<std::string> &runs) {
  std::vector<CommandResult> results(runs.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i = next++; i < runs.size(); i = next++)
      results[i] = RunCommand(Host("validate --timeout " + std::string(kEndingTimeout) + " " + runs[i]));
  };
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < count; ++t) threads.emplace_back(work);
  for (std::thread &thread : threads) thread.join();
  return results;
}

// The first line of text that starts with start, or "".
std::string LineStartingWith(const std::string &text, const std::string &start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, start.size(), start) == 0) return line;
  return "";
}

struct LawsFault {
  const char *fixture;
  const char *law;               // what the first law broken says, after "expected "
  const char *blame;             // for a law that compares two samples, the one it takes to be wrong
  std::vector<const char *> too; // the other laws it names as broken
};

TEST(ShadingLaws, EachFaultFailsTheLawsOnEverySeedNamingTheLineThatShowsIt) {
  const char *scaling = "scaling the normal or the direction by a power of two";
  const LawsFault faults[] = {
      // The s-polarised term alone: the unscaled sample takes the common
      // path, the one scaled to subnormal components the reference steps.
      {"s_polarised_only", scaling, "so the unscaled sample is the one wrong", {"angles of incidence"}},
      {"normal_not_rescaled", scaling, "so the scaled sample is the one wrong", {}},
      {"common_path_either_length", scaling, "so the scaled sample is the one wrong", {"zero cosine"}},
      {"uncommon_faces_away", scaling, "so the scaled sample is the one wrong", {}},
      {"uncommon_ratio_without_k", scaling, "so the scaled sample is the one wrong", {"zero cosine"}},
      {"overflowing_index_black", "an index whose square overflows single precision", "", {}},
      {"no_volume_inverted",
       "a sample without volume data or without a ray, invert on or off, to give black exactly, 0 for ",
       "",
       {}},
      {"zero_normal_black", scaling, "so the scaled sample is the one wrong", {"zero cosine"}},
      {"fast_math",
       "a non-finite component of either vector, or a NaN index, invert on or off, to give black exactly, 0 "
       "for ",
       "",
       {}},
  };
  constexpr int kSeeds = 20;
  std::vector<std::string> runs;
  for (const LawsFault &fault : faults)
    for (int seed = 1; seed <= kSeeds; ++seed)
      runs.push_back("--only fresnel-reference,fresnel-laws --strictness 5 --seed " + std::to_string(seed) +
                     " --plugin " + Fixture(fault.fixture));
  const std::vector<CommandResult> results = ValidateAll(runs);
  const std::string line_start = "for the samples line '", saw = "', saw ";
  for (size_t f = 0; f < std::size(faults); ++f) {
    const LawsFault &fault = faults[f];
    for (int seed = 1; seed <= kSeeds; ++seed) {
      SCOPED_TRACE(std::string(fault.fixture) + " seed " + std::to_string(seed));
      const CommandResult &result = results[f * kSeeds + (seed - 1)];
      EXPECT_EQ(1, result.status) << result.out << result.err;
      EXPECT_NE("", LineStartingWith(result.out, "FAIL fresnel-reference: ")) << result.out;
      const std::string fail = LineStartingWith(result.out, "FAIL fresnel-laws: ");
      ASSERT_NE("", fail) << result.out;
      EXPECT_NE(std::string::npos, fail.find(": expected " + std::string(fault.law))) << fail;
      EXPECT_NE(std::string::npos, fail.find(fault.blame)) << fail;
      const size_t too = fail.find("; broken too: ");
      for (const char *law : fault.too)
        EXPECT_NE(std::string::npos, fail.find(law, too == std::string::npos ? fail.size() : too)) << fail;
      // The samples line it names gives, pasted into samples, the grey seen.
      const size_t end = fail.find(saw), start = fail.rfind(line_start, end);
      ASSERT_NE(std::string::npos, start) << fail;
      if (seed != 1) continue;
      const std::string line = fail.substr(start + line_start.size(), end - start - line_start.size());
      const std::string seen =
          fail.substr(end + saw.size(), fail.find_first_of(",;", end + saw.size()) - end - saw.size());
      const CommandResult samples =
          RunCommand(Host("samples --plugin " + Fixture(fault.fixture)), line + "\n");
      EXPECT_EQ(0, samples.status) << samples.err;
      EXPECT_EQ(seen + " " + seen + " " + seen + "\n", samples.out) << line;
    }
  }
}

// The random indices spread evenly over the range the description gives
// the index, and every seed's set meets each tried index, the default
// first, at 31 angles from head-on to grazing, invert off and on.
TEST(ShadingLaws, TheSamplesDrawEveryIndexOfTheRangeAndEveryTriedIndexAtEveryAngle) {
  const std::unique_ptr<Module> module = StartedModule();
  const Parameter &ior = module->FirstShader().ParameterNamed("FRESNEL_IOR", ParameterType::Real);
  ASSERT_TRUE(ior.min && ior.max);
  EXPECT_EQ(*ior.min, kIndexRangeLow);
  EXPECT_EQ(*ior.max, kIndexRangeHigh);
  // Strictness 5's 12,500 random samples, by unit of the range: seven in
  // sixteen drawn evenly give some 550 a unit.
  for (const uint64_t seed : {1, 2, 3}) {
    int per_unit[10] = {};
    for (const SampleLine &sample : RandomSamples(seed, 12500))
      if (sample.ior >= kIndexRangeLow && sample.ior < kIndexRangeHigh)
        ++per_unit[static_cast<int>(sample.ior)];
    for (int unit = 0; unit < 10; ++unit)
      EXPECT_GT(per_unit[unit], 400) << "seed " << seed << ", unit " << unit;
  }
  std::map<float, std::set<std::pair<double, int32_t>>> met; // index: (cosine, invert)
  for (const SampleLine &sample : EdgeCaseSamples()) {
    if (!sample.has_volume || !sample.has_ray) continue;
    const OrvLVector &n = sample.normal, &d = sample.direction;
    const double cosine =
        -(n.x * d.x + n.y * d.y + n.z * d.z) /
        std::sqrt((n.x * n.x + n.y * n.y + n.z * n.z) * (d.x * d.x + d.y * d.y + d.z * d.z));
    met[sample.ior].insert({std::round(cosine * 1e6) / 1e6, sample.invert});
  }
  std::vector<float> tried(std::begin(kTriedIndicesAboveOne), std::end(kTriedIndicesAboveOne));
  tried.insert(tried.end(), std::begin(kTriedIndicesBelowOne), std::end(kTriedIndicesBelowOne));
  for (const float n : tried) {
    SCOPED_TRACE(n);
    for (int k = 0; k <= 30; ++k) {
      // cos(2 atan(k/30)) = (30^2 - k^2)/(30^2 + k^2).
      const double cosine = std::round((900.0 - k * k) / (900.0 + k * k) * 1e6) / 1e6;
      EXPECT_EQ(1u, met[n].count({cosine, 0})) << "the angle 2 atan(" << k << "/30)";
      EXPECT_EQ(1u, met[n].count({cosine, 1})) << "the angle 2 atan(" << k << "/30), inverted";
    }
  }
}

// The samples reach every index of the description's range and the default
// index at every angle, in every seed: a module wrong only for 4 < n < 6,
// or only at the default index between 3 and 45 degrees, fails the
// reference on every seed at strictness 5.
TEST(ShadingLaws, TheSamplesFindAFaultOfOneRangeOfIndicesOrAnglesOnEverySeed) {
  const char *fixtures[] = {"bright_from_four_to_six", "default_bright_below_45_degrees"};
  std::vector<std::string> runs;
  for (const char *fixture : fixtures)
    for (int seed = 1; seed <= 20; ++seed)
      runs.push_back("--only fresnel-reference --strictness 5 --seed " + std::to_string(seed) + " --plugin " +
                     Fixture(fixture));
  const std::vector<CommandResult> results = ValidateAll(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i]);
    EXPECT_EQ(1, results[i].status) << results[i].out << results[i].err;
    const std::string fail = LineStartingWith(results[i].out, "FAIL fresnel-reference: ");
    EXPECT_NE(std::string::npos, fail.find(": expected the reference grey ")) << results[i].out;
  }
}

// Every law passes the build on every seed from 1 to 30 at strictness 2 and
// 10.
void ExpectEveryLawPasses(const std::vector<std::string> &fixtures) {
  std::vector<std::string> runs;
  for (const std::string &fixture : fixtures)
    for (int seed = 1; seed <= 30; ++seed)
      for (const int strictness : {2, 10})
        runs.push_back("--only fresnel-laws --strictness " + std::to_string(strictness) + " --seed " +
                       std::to_string(seed) + " --plugin " + Fixture(fixture));
  const std::vector<CommandResult> results = ValidateAll(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i]);
    EXPECT_EQ(0, results[i].status) << results[i].out << results[i].err;
    EXPECT_NE("", LineStartingWith(results[i].out, "PASS fresnel-laws: ")) << results[i].out;
  }
}

TEST(ShadingLaws, BuildsRightWithinRoundingPassEveryLawOnEverySeed) {
  ExpectEveryLawPasses({"native_o3", "square_in_double", "rounded_before_invert", "dot_from_the_other_end"});
}

TEST(ShadingLaws, ABuildWithFusedMultiplyAddPassesEveryLawOnEverySeed) {
#if defined(__x86_64__) || defined(__i386__)
  if (!__builtin_cpu_supports("fma")) GTEST_SKIP() << "this processor has no fused multiply-add (FMA)";
#endif
  ExpectEveryLawPasses({"fused_multiply_add"});
}

} // namespace
} // namespace orvane::test
