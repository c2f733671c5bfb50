// The nearest name offered for an unknown command, option or check id: the
// distance it is measured by, and when a name is close enough to offer.
#include <gtest/gtest.h>

#include "support/nearest_name.h"

namespace orvane::test {
namespace {

TEST(NearestName, EditDistanceCountsOneEditEach) {
  const struct {
    std::string a, b;
    size_t distance;
  } cases[] = {
      {"", "", 0},
      {"", "abc", 3},
      {"abc", "", 3},
      {"threads", "threads", 0},
      {"thread", "threads", 1},   // an insertion
      {"threadss", "threads", 1}, // a deletion
      {"threbds", "threads", 1},  // a change
      {"thraeds", "threads", 1},  // a swap of neighbours is one edit
      {"reload", "release", 3},
      {"kitten", "sitting", 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(c.distance, EditDistance(c.a, c.b));
    EXPECT_EQ(c.distance, EditDistance(c.b, c.a));
  }
}

TEST(NearestName, OnlyOneCloseNameIsOffered) {
  const std::vector<std::string> ids = {"loads",   "threads",       "reload",
                                        "release", "fresnel-range", "fresnel-laws"};
  const std::vector<std::string> options = {"--size", "--samples", "--output"};
  const struct {
    std::string typed;
    const std::vector<std::string> &names;
    std::string offered;
  } cases[] = {
      {"thread", ids, "; did you mean 'threads'?"},
      {"Threads", ids, "; did you mean 'threads'?"},
      {"THREADS", ids, "; did you mean 'threads'?"},
      {"fresnel-rnage", ids, "; did you mean 'fresnel-range'?"},
      // Two names equally near: neither is offered.
      {"fresnel", ids, ""},
      {"relea", ids, "; did you mean 'release'?"},
      {"rel", ids, ""}, // the start of two names
      // More than a third of the name's letters edited is not close.
      {"nope", ids, ""},
      {"lodsx", ids, ""},
      {"x", ids, ""},
      {std::string(65, 'l') + "oads", ids, ""},
      // An option's dashes count for nothing.
      {"--sizes", options, "; did you mean '--size'?"},
      {"-out", options, "; did you mean '--output'?"},
      {"--", options, ""},
      {"thread", {}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(c.offered, DidYouMean(c.typed, c.names));
  }
}

} // namespace
} // namespace orvane::test
