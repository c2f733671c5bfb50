// The filtered thread: a body that makes no system call runs to its end and
// hands its results back; the first call one makes is trapped, named and
// placed (whether the guest's), and the body goes no further;
// a crash on the thread ends the process as the crash would, however its
// handler is stopped; and a forked copy of the process gets a thread of its
// own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "support/filtered_thread.h"

namespace orvane::test {
namespace {

// What a body does at its step 500 of 1000.
enum class Act { Nothing, GuestCall, OwnCall, GuestWaitsForLock, GuestCrashes };

struct Body {
  Act act;
  std::mutex *held = nullptr; // the lock GuestWaitsForLock waits for
  std::atomic<int> steps{0};  // how far the body came
};

void RunBody(void *context) {
  Body &body = *static_cast<Body *>(context);
  for (int i = 0; i < 1000; ++i) {
    if (i == 500) {
      if (body.act == Act::OwnCall) syscall(SYS_getppid);
      const GuestCode guest;
      if (body.act == Act::GuestCall) syscall(SYS_getppid);
      if (body.act == Act::GuestWaitsForLock) body.held->lock();
      // An illegal instruction, which no sanitizer reports on its own (nor
      // prepares for, as it does for a call that does not return).
      if (body.act == Act::GuestCrashes) __builtin_trap();
    }
    body.steps.store(i + 1, std::memory_order_relaxed);
  }
}

class FilteredThread : public ::testing::Test {
protected:
  void SetUp() override {
    if (const std::optional<std::string> why = WhyNoSystemCallFilter()) GTEST_SKIP() << *why;
  }
};

TEST_F(FilteredThread, TheFirstCallIsTrappedNamedAndPlaced) {
  std::mutex held;
  const struct {
    const char *what;
    Act act;
    const char *name; // of the call trapped; null for none
    bool in_guest;
  } cases[] = {
      {"no call", Act::Nothing, nullptr, false},
      {"a call of the guest's", Act::GuestCall, "getppid", true},
      {"a call of the body's own", Act::OwnCall, "getppid", false},
      {"a lock the guest waits for", Act::GuestWaitsForLock, "futex", true},
      // The thread that a trap keeps is replaced: a body runs after it.
      {"no call, after the traps", Act::Nothing, nullptr, false},
  };
  const std::lock_guard<std::mutex> holding(held);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Body body{c.act, &held};
    const std::optional<TrappedCall> call = RunFiltered(RunBody, &body);
    if (c.name == nullptr) {
      EXPECT_FALSE(call) << SystemCallName(*call);
      EXPECT_EQ(1000, body.steps.load());
      continue;
    }
    ASSERT_TRUE(call);
    EXPECT_EQ(c.name, SystemCallName(*call));
    EXPECT_EQ(c.in_guest, call->in_guest);
    EXPECT_EQ(500, body.steps.load()) << "the body went on after its call was trapped";
  }
}

// The crash's handler makes a call, which the filter traps: the process
// still ends by the crash's signal.
TEST_F(FilteredThread, ACrashEndsTheProcessAsTheCrashWould) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto crash = [] {
    struct sigaction handler {};
    handler.sa_handler = [](int signal) { ::signal(signal, SIG_DFL); };
    sigaction(SIGILL, &handler, nullptr);
    Body body{Act::GuestCrashes};
    RunFiltered(RunBody, &body);
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGILL), "");
}

// A forked copy of the process has no thread of its parent's: it gets one.
TEST_F(FilteredThread, AForkedProcessGetsAThreadOfItsOwn) {
  Body before{Act::Nothing};
  ASSERT_FALSE(RunFiltered(RunBody, &before));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Body body{Act::GuestCall};
    const std::optional<TrappedCall> call = RunFiltered(RunBody, &body);
    _exit(call && call->number == SYS_getppid ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Body after{Act::Nothing};
  EXPECT_FALSE(RunFiltered(RunBody, &after));
}

} // namespace
} // namespace orvane::test
