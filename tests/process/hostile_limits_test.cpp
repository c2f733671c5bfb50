// The host under limits it cannot work in: what it cannot start is its own
// failure, never the module's.
#include <gtest/gtest.h>

#include "support/sanitizers.h"
#include "test_support.h"

namespace orvane::test {
namespace {

// Under a limit on memory that 1024 thread stacks do not fit in, the host
// says it cannot start them, as its own failure: preview refuses, and the
// validator reports the check as the host's error and goes on. (The
// sanitizers reserve more memory than such a limit allows.)
TEST(HostileLimits, ThreadsThatCannotStartAreTheHostsError) {
#if ORVANE_UNDER_SANITIZERS
  GTEST_SKIP() << "the sanitizers cannot run under a limit on memory";
#endif
  const auto limited = [](const std::string &arguments) {
    return RunCommand("sh -c 'ulimit -v 800000 && exec " + Host(arguments) + "'");
  };
  ExpectRefused(limited("preview --threads 1024 --size 1024x1024 --samples 1 -o /dev/null"),
                "orvane-host: cannot start 1024 threads: ");
  // The check of many nodes, whose threads wait for their turns, lets those
  // that started go, and ends.
  const CommandResult validate = limited("validate --only loads,threads,many-nodes --threads 1024");
  EXPECT_EQ(1, validate.status) << validate.err;
  EXPECT_NE(std::string::npos, validate.out.find("PASS loads: ")) << validate.out;
  for (const char *check : {"threads", "many-nodes"})
    EXPECT_NE(std::string::npos,
              validate.out.find("ERROR " + CheckHead(check) +
                                ": the host cannot run the check: cannot start 1024 threads: "))
        << validate.out;
  EXPECT_EQ(std::string::npos, validate.out.find("crashed")) << validate.out;
}

// Memory the host cannot have for what it was asked is said in words, as
// its own failure.
TEST(HostileLimits, MemoryTheHostCannotHaveIsSaid) {
#if ORVANE_UNDER_SANITIZERS
  GTEST_SKIP() << "the sanitizers cannot run under a limit on memory";
#endif
  // Too little for the image's 256 MiB of pixels.
  const CommandResult result =
      RunCommand("sh -c 'ulimit -v 150000 && exec " +
                 Host("preview --threads 1 --size 16384x16384 --samples 1 -o /dev/null") + "'");
  ExpectRefused(result, "orvane-host: out of memory\n");
}

} // namespace
} // namespace orvane::test
