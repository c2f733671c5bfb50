// Hostile input lines and arguments: refused with one line that quotes them
// briefly.
#include <gtest/gtest.h>

#include "test_support.h"

namespace orvane::test {
namespace {

// Feeds the host an overlong line, an overlong number and an overlong option value, and expects a
// brief error for each.
TEST(HostileInput, LongLinesAndTokensAreRefusedBriefly) {
  const std::string long_token(1 << 20, 'x');
  ExpectRefused(RunCommand(Host("samples"), std::string(1 << 20, '1')),
                "orvane-host: samples: line 1: longer than 65536 bytes");
  const CommandResult token =
      RunCommand(Host("samples"), "1.6 0 none\n" + long_token.substr(0, 60000) + " 0 none\n");
  ExpectRefused(token, "orvane-host: samples: line 2: IOR "
                       "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a number");
  EXPECT_LT(token.err.size(), 120u);
  // Linux caps a single argument at 128 KiB, which the full 1 MiB token would exceed.
  const CommandResult argument = RunCommand(Host("sample --no-volume --ior " + long_token.substr(0, 100000)));
  ExpectRefused(
      argument,
      "orvane-host: --ior 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a number" +
          HelpHint("sample"));
  EXPECT_LT(argument.err.size(), 160u);
}

} // namespace
} // namespace orvane::test
