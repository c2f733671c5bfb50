// Which plug-in folder a host loads when it is given none: orvane/ beside
// it, then the package's orvane/ for a host in tools/PLATFORM/, and an error
// naming every place looked at when neither is there.
#include <filesystem>
#include <fstream>

#include "runtime/default_plugin_folder.h"
#include "support/joined_path.h"
#include "test_support.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;

TEST(DefaultPluginFolder, LooksBesideTheProgramThenBesideThePackagesTools) {
  const struct {
    std::string program_folder;
    std::vector<std::string> folders;
  } cases[] = {
      {"/home/a/orvane/build", {"/home/a/orvane/build/orvane"}},
      {"/home/a/unpacked/tools/linux-x86-64",
       {"/home/a/unpacked/tools/linux-x86-64/orvane", "/home/a/unpacked/orvane"}},
      {"/tools/windows-x64", {"/tools/windows-x64/orvane", "/orvane"}},
      // Only a folder of tools/ is the package's layout.
      {"/home/a/tools", {"/home/a/tools/orvane"}},
      {"/home/a/mytools/linux-x86-64", {"/home/a/mytools/linux-x86-64/orvane"}},
      {"/home/a/Tools/linux-x86-64", {"/home/a/Tools/linux-x86-64/orvane"}},
      {"/home/a/tools/linux-x86-64/tools", {"/home/a/tools/linux-x86-64/tools/orvane"}},
      // A program in the root looks beside it there.
      {"/", {"/orvane"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.folders, DefaultPluginFolders(c.program_folder)) << c.program_folder;
}

// The folder a program lies in, from its path: a program in the root lies
// in the root, not in no folder at all.
TEST(DefaultPluginFolder, AProgramsFolderIsWhatHoldsIt) {
  const struct {
    std::string path, folder;
  } cases[] = {
      {"/orvane-host", "/"},
      {"/usr/bin/orvane-host", "/usr/bin"},
      {"/a//orvane-host", "/a/"},
      {"orvane-host", ""},
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(c.folder, FolderOf(c.path)) << c.path;
}

// An unpacked package without its plug-in folders: PACKAGE/tools/PLATFORM/.
class UnpackedPackage : public ::testing::Test {
protected:
  void SetUp() override { fs::create_directories(program_folder_); }
  ScratchFolder scratch_;
  const std::string root_ = scratch_.path(), program_folder_ = root_ + "/tools/linux-x86-64";
};

TEST_F(UnpackedPackage, TheFirstFolderThereIsTheOneLoaded) {
  const std::string beside = program_folder_ + "/orvane", package = root_ + "/orvane";
  EXPECT_EQ("no plug-in folder: neither " + beside + " nor " + package + " is a folder; give --plugin DIR",
            ErrorOf<HostError>([&] { FindDefaultPluginFolder(program_folder_); }));
  fs::create_directory(package);
  EXPECT_EQ(package, FindDefaultPluginFolder(program_folder_));
  // A file where the first folder would be is passed over.
  std::ofstream(beside) << "not a folder";
  EXPECT_EQ(package, FindDefaultPluginFolder(program_folder_));
  fs::remove(beside);
  fs::create_directory(beside);
  EXPECT_EQ(beside, FindDefaultPluginFolder(program_folder_));
}

TEST(DefaultPluginFolder, AProgramOutsideThePackageNamesItsOnePlace) {
  EXPECT_EQ("plug-in folder /nonexistent/build/orvane does not exist or is not a folder; give --plugin DIR",
            ErrorOf<HostError>([] { FindDefaultPluginFolder("/nonexistent/build"); }));
  EXPECT_EQ("cannot tell which folder this program is in, where its plug-in folder is looked for; give "
            "--plugin DIR",
            ErrorOf<HostError>([] { FindDefaultPluginFolder(""); }));
}

// The host itself, laid out as the package lays it out, run from a working
// folder whose own orvane/ holds no module: it loads the package's.
TEST_F(UnpackedPackage, AHostInToolsLoadsThePackagesModuleWhereverItRuns) {
  const std::string host = program_folder_ + "/orvane-host";
  fs::copy_file(HostCommand(), host);
  fs::permissions(host, fs::perms::owner_all);
  fs::create_directory_symlink(BuiltPluginFolder(), root_ + "/orvane");
  fs::create_directories(root_ + "/elsewhere/orvane");
  const CommandResult result = RunCommand("cd " + root_ + "/elsewhere && " + host + " info");
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_NE(std::string::npos, result.out.find("\nplug-in 1022669 \"Orvane Fresnel\"")) << result.out;
  // The folder found is the one a check started apart loads too.
  const CommandResult validated =
      RunCommand("cd " + root_ + "/elsewhere && " + host + " validate --only loads,registration");
  EXPECT_EQ(0, validated.status) << validated.out << validated.err;
}

} // namespace
} // namespace orvane::test
