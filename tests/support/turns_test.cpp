// Threads taking turns in an order fixed beforehand: what they do in their
// turns happens in that order, whichever threads own them, and a thread left
// waiting when the turns are abandoned is let go.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "support/splitmix.h"
#include "support/thread_group.h"
#include "support/turns.h"

namespace orvane::test {
namespace {

TEST(Turns, TurnsRunInTheirOrderWhicheverThreadsOwnThem) {
  const int threads = 5;
  SplitMix64 random{3};
  std::vector<int> owners;
  for (int j = 0; j < 400; ++j) owners.push_back(random.IntBelow(threads));
  Turns turns(owners, threads);
  std::vector<std::vector<size_t>> mine;
  for (int t = 0; t < threads; ++t) mine.push_back(turns.TurnsOf(t));
  // Written in turns only: each turn sees every turn before it.
  std::vector<size_t> done;
  done.reserve(owners.size());
  std::vector<int> by;
  by.reserve(owners.size());
  {
    const ThreadGroup group(threads, [&](int t) {
      for (const size_t j : mine[static_cast<size_t>(t)]) {
        EXPECT_TRUE(turns.Await(j));
        done.push_back(j);
        by.push_back(t);
        turns.End(j);
      }
    });
  }
  ASSERT_EQ(owners.size(), done.size());
  for (size_t j = 0; j < done.size(); ++j) {
    EXPECT_EQ(j, done[j]);
    EXPECT_EQ(owners[j], by[j]);
  }
}

TEST(Turns, AbandonedTurnsLetEveryWaitingThreadGo) {
  // Thread 0 owns turn 0 but never takes it: the others would wait forever.
  Turns turns({0, 1, 2, 1}, 3);
  std::atomic<int> let_go{0};
  {
    const ThreadGroup group(2, [&](int t) {
      for (const size_t j : turns.TurnsOf(t + 1))
        if (!turns.Await(j)) {
          ++let_go;
          return;
        }
      ADD_FAILURE() << "thread " << t + 1 << " took its turns before turn 0 ended";
    });
    turns.Abandon();
  }
  EXPECT_EQ(2, let_go.load());
  EXPECT_FALSE(turns.Await(0)) << "once abandoned, no turn begins";
}

TEST(Turns, AThreadOfNoThreadIsRefused) {
  EXPECT_THROW(Turns({0, 2}, 2), std::invalid_argument);
  EXPECT_THROW(Turns({-1}, 1), std::invalid_argument);
}

} // namespace
} // namespace orvane::test
