// What a run notes of its plug-in as it begins, and what of it is gone
// later: the folder, the module file in it, and the res/ it had.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"
#include "validate/run/plugin_presence.h"

namespace orvane::test {
namespace {

TEST(PluginPresence, SaysWhatOfThePluginIsGone) {
  const struct {
    const char *what;
    bool with_resources; // the folder has a res/ as the run begins
    const char *removed; // then removed from the folder: "" for nothing, "." for the folder
    std::string gone;    // after the folder's path
  } cases[] = {
      {"all there", true, "", ""},
      {"no res/ to begin with", false, "", ""},
      {"the folder moved away", true, ".", " is gone"},
      {"the module file removed", true, "plugin.so", "/plugin.so is gone"},
      {"res/ removed", true, "res", "/res) is gone"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    const std::string folder = scratch.path() + "/plug-in";
    std::filesystem::create_directories(folder + (c.with_resources ? "/res" : ""));
    Spill(folder + "/plugin.so", "a module");
    const PluginPresence presence(folder, folder + "/plugin.so");
    if (std::string(c.removed) == ".")
      std::filesystem::rename(folder, scratch.path() + "/elsewhere");
    else if (*c.removed != '\0')
      std::filesystem::remove_all(folder + "/" + c.removed);
    const std::string gone = presence.Gone();
    if (c.gone.empty()) {
      EXPECT_EQ("", gone);
    } else {
      EXPECT_NE(std::string::npos, gone.find(folder + c.gone)) << gone;
    }
  }
}

} // namespace
} // namespace orvane::test
