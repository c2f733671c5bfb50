// The host's resources read from many threads at once, as a preview's or a
// validator's threads read them: every thread reads the same table, and a
// change of the files while they read is read anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "resources/parsed_files.h"
#include "resources/resource_files.h"
#include "test_support.h"

namespace orvane::test {
namespace {

TEST(ResourceThreads, EveryThreadReadsTheSameFilesAlike) {
  ScratchPlugin plugin;
  const ResourceFolder folder(plugin.folder(), "us");
  const StringTableFiles files = folder.StringFiles();
  ParsedFiles<std::map<int32_t, std::string>> parsed;
  constexpr int kThreads = 8, kRounds = 50;
  std::vector<std::shared_ptr<const std::map<int32_t, std::string>>> seen(kThreads);
  std::vector<std::string> labels(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        seen[t] = parsed.Get({files.header, files.table}, [&] { return ReadPluginStrings(files); });
        labels[t] = folder.LoadDescription("Xfresnel").parameters.at(0).label;
      }
    });
  // The labels change while the threads read them, the new file put in the
  // old one's place whole: each read gives the old labels or the new.
  plugin.Write("strings_us/description/Xfresnel.new",
               "STRINGTABLE Xfresnel { Xfresnel \"Fresnel\"; FRESNEL_IOR \"Index\"; }\n");
  const std::string labels_file = plugin.folder() + "/res/strings_us/description/Xfresnel";
  std::filesystem::rename(labels_file + ".new", labels_file + ".str");
  for (std::thread &thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(*seen[0], *seen[t]);
    EXPECT_EQ("Orvane Fresnel", seen[t]->at(10000));
    EXPECT_TRUE(labels[t] == "Index" || labels[t] == "Index of Refraction") << labels[t];
  }
  EXPECT_EQ("Index", folder.LoadDescription("Xfresnel").parameters.at(0).label);
}

} // namespace
} // namespace orvane::test
