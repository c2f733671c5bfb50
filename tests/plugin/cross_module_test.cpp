// The macOS module, mapped into the Linux host, renders what the Linux module
// renders, through every command that renders and with every option that
// picks the module, and shades as the host's reference says. (The Windows
// modules are compared under Wine, by the shell tests of platforms/.)
#include <gtest/gtest.h>

#include "test_support.h"

namespace orvane::test {
namespace {

TEST(CrossModules, TheMacModuleRendersTheLinuxModulesBytesWithEveryCommonOption) {
  const std::string folder = MacOSFolder();
  if (folder.empty()) GTEST_SKIP() << kNoMacModule;
  ScratchPlugin scratch;
  const std::string linux_png = scratch.folder() + "/linux.png", mac_png = scratch.folder() + "/mac.png";
  const std::string common = " --plugin " + folder + " --module " + kMacOSModule + " --host-version 11600";
  ASSERT_EQ(0, RunCommand(Host("preview --size 64x40 --samples 2 --quiet -o " + linux_png)).status);
  const CommandResult mac =
      RunCommand(Host("preview --size 64x40 --samples 2 --quiet -o " + mac_png + common));
  ASSERT_EQ(0, mac.status) << mac.err;
  EXPECT_EQ(Slurp(linux_png), Slurp(mac_png));
  const CommandResult linux_curve = RunCommand(Host("curve --csv"));
  const CommandResult mac_curve = RunCommand(Host("curve --csv" + common));
  ASSERT_EQ(0, mac_curve.status) << mac_curve.err;
  EXPECT_EQ(linux_curve.out, mac_curve.out);
}

// The validator's shading checks hold the macOS module to the Linux host's
// reference grey, bit for bit, and to the laws, and the imports check finds
// it imports nothing, at every strictness that runs them.
TEST(CrossModules, TheMacModulePassesTheShadingAndImportsChecksAtEveryStrictness) {
  const std::string folder = ORVANE_TEST_MACOS_FOLDER;
  if (folder.empty()) GTEST_SKIP() << kNoMacModule;
  for (const int strictness : {2, 3, 5, 10}) {
    SCOPED_TRACE(strictness);
    const CommandResult result =
        RunCommand(Host("validate --only module-imports,fresnel-reference,fresnel-laws --plugin " + folder +
                        " --module " + kMacOSModule + " --strictness " + std::to_string(strictness)));
    EXPECT_EQ(0, result.status) << result.out << result.err;
    EXPECT_NE(std::string::npos, result.out.find("validate: all 3 checks passed")) << result.out;
  }
}

} // namespace
} // namespace orvane::test
