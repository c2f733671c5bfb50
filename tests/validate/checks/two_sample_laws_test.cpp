// How a law that compares two samples (back faces, scale, invert) tells
// which of them is wrong: the grey outside what rounding can give its
// sample, when the other lies inside; and when two greys apart are both
// right within rounding.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "validate/checks/law_trial.h"

namespace orvane::test {
namespace {

TEST(TwoSampleLaws, SayWhichSampleIsWrongOrThatTheyCannotTell) {
  const SampleLine front = VolumeSample(1.6f, 0, {0, 0, 1}, {0, 0, -1});
  const SampleLine back = VolumeSample(1.6f, 0, {0, 0, -1}, {0, 0, -1});
  const SampleLine inverted = VolumeSample(1.6f, 1, {0, 0, 1}, {0, 0, -1});
  const SampleLine matched_grazing = VolumeSample(1.0f, 0, {0, 0, 1}, {1, 0, 0});
  // Near grazing for an index so large that Brewster's angle is there too.
  const SampleLine near_grazing = VolumeSample(1.8446743e19f, 0, {0, 0, 1}, {1, 0, -5e-20});
  const float right = 0.053254444f, nan = std::numeric_limits<float>::quiet_NaN();
  const std::string exact = "; the exact grey is 0.05325444 to 0.053254444";
  const struct {
    const char *what;
    Compared first, second;
    std::string says;
  } cases[] = {
      {"the second wrong",
       {"the front face", front, right},
       {"the back face", back, 1.0f},
       exact + ", so the back face is the one wrong"},
      {"the first wrong",
       {"the front face", front, 0.5f},
       {"the back face", back, right},
       exact + ", so the front face is the one wrong"},
      {"one unit in the last place beyond the exact grey",
       {"the front face", front, right},
       {"the back face", back, 0.053254448f},
       exact + ", so the back face is the one wrong"},
      {"no grey at all",
       {"the front face", front, right},
       {"the back face", back, nan},
       exact + ", so the back face is the one wrong"},
      {"both wrong",
       {"the front face", front, 0.5f},
       {"the back face", back, 0.25f},
       exact + ", which does not tell which of the two is wrong"},
      {"the plain grey and the inverted",
       {"the plain grey", front, right},
       {"the inverted grey", inverted, right},
       "; the exact greys are 0.05325444 to 0.053254444 and 0.9467456, so the inverted grey is the one "
       "wrong"},
      {"the module's own choice",
       {"the front face", matched_grazing, 0.0f},
       {"the back face", matched_grazing, 1.0f},
       "; which of the two is wrong it cannot tell: the grey here is the module's own choice"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.says, WhichIsWrong(c.first, c.second));
  }
  // Where the grey is steep, what rounding can give it is named beside it.
  const std::string steep =
      WhichIsWrong({"the unscaled sample", near_grazing, 1.0f}, {"the scaled sample", near_grazing, 0.25f});
  EXPECT_EQ(0u, steep.find("; the exact grey is ")) << steep;
  EXPECT_NE(std::string::npos, steep.find(" (within rounding ")) << steep;
  EXPECT_NE(std::string::npos, steep.find(", so the scaled sample is the one wrong")) << steep;
}

// Two greys apart are right within rounding where each lies within what
// rounding can give its sample: near grazing, where the grey is steep, far
// apart; where it is not, only at a rounding boundary of single precision.
TEST(TwoSampleLaws, TwoGreysApartMayBothBeRightWithinRounding) {
  const SampleLine head_on = VolumeSample(1.6f, 0, {0, 0, 1}, {0, 0, -1});
  // Near grazing for an index so large that Brewster's angle is there too.
  const SampleLine near_grazing = VolumeSample(1.8446743e19f, 0, {0, 0, 1}, {1, 0, -5e-20});
  EXPECT_TRUE(BothWithinRounding({"a", head_on, 0.05325444f}, {"b", head_on, 0.053254444f}));
  EXPECT_FALSE(BothWithinRounding({"a", head_on, 0.053254444f}, {"b", head_on, 0.053254448f}));
  EXPECT_TRUE(BothWithinRounding({"a", near_grazing, 1.0f}, {"b", near_grazing, 0.75f}));
  EXPECT_FALSE(BothWithinRounding({"a", near_grazing, 1.0f}, {"b", near_grazing, 0.25f}));
}

} // namespace
} // namespace orvane::test
