// What was parsed from a set of files, kept while none of them changes: a
// host reads the same resources for every load of a module, and a
// validator's check loads it many times.
#ifndef ORVANE_HOST_RESOURCES_PARSED_FILES_H
#define ORVANE_HOST_RESOURCES_PARSED_FILES_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

// What identifies one version of a file, or nothing when it cannot be read:
// its size and modification time, and where the system keeps them (POSIX)
// which file it is (device and inode) and when its status last changed. A
// file put in another's place by one of the same size and modification time
// (cp -p, tar, rsync -t, touch -r) is another file, or changed its status
// after the first was read, so it is read anew.
struct FileStamp {
  struct Version {
    uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    uintmax_t device = 0, inode = 0;
    int64_t changed_seconds = 0, changed_nanoseconds = 0;
    bool operator==(const Version &other) const {
      return size == other.size && modified == other.modified && device == other.device &&
             inode == other.inode && changed_seconds == other.changed_seconds &&
             changed_nanoseconds == other.changed_nanoseconds;
    }
  };
  std::optional<Version> version;
  bool operator==(const FileStamp &other) const { return version == other.version; }
};

FileStamp StampOf(const std::string &path);

// The T parsed from a set of files, for each set, while the files keep their
// stamps. Any thread may use it.
template <typename T> class ParsedFiles {
public:
  // parse's result for files, from an earlier parse of the same versions of
  // them when there was one. parse may throw; a failure is not kept.
  std::shared_ptr<const T> Get(const std::vector<std::string> &files, const std::function<T()> &parse) {
    std::vector<FileStamp> stamps;
    for (const std::string &file : files) stamps.push_back(StampOf(file));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto found = kept_.find(files);
      if (found != kept_.end() && found->second.first == stamps) return found->second.second;
    }
    auto parsed = std::make_shared<const T>(parse());
    std::lock_guard<std::mutex> lock(mutex_);
    kept_[files] = std::make_pair(stamps, parsed);
    return parsed;
  }

private:
  std::mutex mutex_;
  // By the list of files itself: paths may hold any character but NUL, so
  // no text joined from them would tell every list apart.
  std::map<std::vector<std::string>, std::pair<std::vector<FileStamp>, std::shared_ptr<const T>>> kept_;
};

} // namespace orvane

#endif
