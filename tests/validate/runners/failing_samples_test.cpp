// The failing samples on their way from a check to the validator: kept once
// each and within a bound as the check finds them, carried in the check's
// result frame and taken back only as samples lines, and the sample of a
// crash taken from the step it came in.
#include <gtest/gtest.h>

#include <string>

#include "validate/checks/failing_sample_keeper.h"
#include "validate/runners/child_end.h"
#include "validate/runners/result_frames.h"

namespace orvane::test {
namespace {

SampleLine Numbered(size_t i) { return VolumeSample(1.6f, 0, {0, 0, 1}, {static_cast<double>(i), 0, -1}); }

TEST(FailingSamples, AreKeptOnceEachUpToTheBoundAndTheRestCounted) {
  static_cast<void>(TakeFailingSamples());
  const SampleLine first = Numbered(0);
  KeepFailingSample(first, "0.5", "0.25");
  KeepFailingSample(first, "0.5", "0.25");           // the same again: kept once, not counted
  KeepFailingSample(first, "0.5", "0.125\n\x1b[2J"); // another text, on one line
  for (size_t i = 1; i < kMostFailingSamples + 5; ++i) KeepFailingSample(Numbered(i), "0.5", "0.25");
  FailingSamples taken = TakeFailingSamples();
  ASSERT_EQ(kMostFailingSamples, taken.kept.size());
  EXPECT_EQ(6u, taken.more);
  EXPECT_EQ("1.6 0 0 0 1 0 0 -1", taken.kept[0].line);
  EXPECT_EQ("expected 0.5, saw 0.25", taken.kept[0].why);
  EXPECT_EQ("expected 0.5, saw 0.125\\n\\x1B[2J", taken.kept[1].why);
  EXPECT_TRUE(TakeFailingSamples().kept.empty()); // taken: nothing is kept after

  // Within the bytes too: a text that does not fit is counted.
  KeepFailingSample(first, std::string(kMostFailingSampleBytes, 'x'), "0.25");
  KeepFailingSample(first, "0.5", "0.25");
  taken = TakeFailingSamples();
  ASSERT_EQ(1u, taken.kept.size());
  EXPECT_EQ(1u, taken.more);
}

TEST(FailingSamples, TravelInTheResultFrameAsSamplesLinesOnly) {
  const std::string token = NewResultToken();
  CheckResult sent{CheckStatus::Failed, "expected 1, saw 0\nand more"};
  sent.failing.kept = {{"1.6 1 0 0 1 0 0 -1", "expected the reference grey 0.9467456, saw 0.053254426"},
                       {"1.6 0 0 0 1 none", "expected Output to return, saw the module crashed (SIGSEGV)"},
                       {"nan 0 none", ""}};
  sent.failing.more = 12;
  CheckResult got;
  ASSERT_TRUE(FindResultFrame("noise" + ResultFrame(token, sent) + "more noise", token, got));
  EXPECT_EQ(CheckStatus::Failed, got.status);
  EXPECT_EQ(sent.message, got.message);
  ASSERT_EQ(sent.failing.kept.size(), got.failing.kept.size());
  for (size_t i = 0; i < got.failing.kept.size(); ++i) {
    EXPECT_EQ(sent.failing.kept[i].line, got.failing.kept[i].line);
    EXPECT_EQ(sent.failing.kept[i].why, got.failing.kept[i].why);
  }
  EXPECT_EQ(12u, got.failing.more);

  // A line is taken back as this host writes its sample.
  CheckResult spelt{CheckStatus::Failed, "m"};
  spelt.failing.kept = {{"  1.60\t1 0x0p0 0 1e0 0 0 -1 ", "w"}};
  ASSERT_TRUE(FindResultFrame(ResultFrame(token, spelt), token, got));
  EXPECT_EQ("1.6 1 0 0 1 0 0 -1", got.failing.kept.at(0).line);

  // What a forged frame might carry is no answer.
  const struct {
    const char *what;
    std::vector<FailingSample> kept;
  } forged[] = {
      {"a line that is no sample", {{"1.6 0 0", "why"}}},
      {"a comment for a line", {{"# 1.6 0 none", "why"}}},
      {"a text of two lines", {{"1.6 0 none", "one\ntwo"}}},
      {"more samples than a check keeps",
       std::vector<FailingSample>(kMostFailingSamples + 1, FailingSample{"1.6 0 none", "why"})},
  };
  for (const auto &f : forged) {
    SCOPED_TRACE(f.what);
    CheckResult result{CheckStatus::Passed, ""};
    result.failing.kept = f.kept;
    EXPECT_FALSE(FindResultFrame(ResultFrame(token, result), token, got));
  }
}

// A check's process that crashed, hung or ended in Output leaves that
// sample as its failing sample; one that was stopped leaves none.
TEST(FailingSamples, TheSampleOfACrashIsTheStepsSample) {
  const SampleLine rayless = RaylessSample(1.6f, 0, {0, 0, 1});
  const struct {
    ChildEnd end;
    std::string why; // "" for none
  } cases[] = {
      {EndOfChild(false, false, "SIGSEGV", 0), "expected Output to return, saw the module crashed (SIGSEGV)"},
      {EndOfChild(false, true, "", 0), "expected Output to return, saw no answer within 2 s"},
      {EndOfChild(false, false, "", 3),
       "expected Output to return, saw the module ended the process (exit status 3)"},
      {EndOfChild(true, false, "", 0), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    const CheckResult result =
        ResultOfChild(c.end, "", "token", 2.0, "Output of the samples line '1.6 0 0 0 1 none'", rayless);
    if (c.why.empty()) {
      EXPECT_TRUE(result.failing.kept.empty());
      continue;
    }
    ASSERT_EQ(1u, result.failing.kept.size());
    EXPECT_EQ("1.6 0 0 0 1 none", result.failing.kept[0].line);
    EXPECT_EQ(c.why, result.failing.kept[0].why);
  }
  // A step without a sample leaves none.
  EXPECT_TRUE(ResultOfChild(cases[0].end, "", "token", 2.0, "InitRender", std::nullopt).failing.kept.empty());
}

} // namespace
} // namespace orvane::test
