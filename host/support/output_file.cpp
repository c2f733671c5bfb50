#include "support/output_file.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>

namespace orvane {

namespace fs = std::filesystem;

namespace {

// Links followed at most, as the system's own limit goes.
constexpr int kMaxLinks = 40;

// What writing to a path reaches.
struct Target {
  std::string path;     // the file to write or replace: every link followed
  bool special = false; // exists and is no regular file: written in place
  bool exists = false;
};

// A link into /proc names a file a process has open, not a place in a folder
// (/dev/stdout leads to /proc/self/fd/1): such a path is written in place.
bool IntoProc(const fs::path &target) {
  if (!target.is_absolute()) return false;
  auto part = target.begin();
  return ++part != target.end() && *part == "proc";
}

// The path with its own links followed, also when the last one dangles (the
// file it names is made); nothing when a link leads into /proc. Links of the
// folders on the way stay as they are: renaming in a folder reached through
// a link renames in the real one.
std::optional<fs::path> FollowLinks(fs::path path) {
  std::error_code error;
  for (int i = 0; i < kMaxLinks && fs::is_symlink(fs::symlink_status(path, error)); ++i) {
    const fs::path next = fs::read_symlink(path, error);
    if (error) break;
    if (IntoProc(next)) return std::nullopt;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

Target Resolve(const std::string &path) {
  Target target;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  target.exists = !error && fs::exists(status);
  // A device or a pipe is opened by the path itself: the system follows the
  // links, some of which (/dev/stdout of a pipe) name no file of a folder.
  const std::optional<fs::path> followed = FollowLinks(path);
  target.special = (target.exists && !fs::is_regular_file(status)) || !followed;
  target.path = target.special ? path : followed->string();
  return target;
}

// Whether the permissions of an existing file let us write it: some write
// bit set, and (where the system says) this process allowed to use it.
bool Writable(const std::string &path) {
  std::error_code error;
  const fs::perms perms = fs::status(path, error).permissions();
  if (error) return false;
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((perms & write) == fs::perms::none) return false;
#ifndef _WIN32
  if (access(path.c_str(), W_OK) != 0) return false;
#endif
  return true;
}

// A name beside path that no other writer uses.
std::string TemporaryBeside(const std::string &path) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return path + ".tmp-" + std::to_string(now % 1000000007) + "-" + std::to_string(counter++);
}

void WriteBytes(const std::string &path, const std::string &contents, const std::string &target) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw OutputError("cannot write " + target + ": " + std::strerror(errno));
  errno = 0;
  const size_t written = std::fwrite(contents.data(), 1, contents.size(), file);
  const bool flushed = std::fflush(file) == 0;
  const int failure = errno;
  const bool closed = std::fclose(file) == 0;
  if (written != contents.size() || !flushed || !closed)
    throw OutputError("cannot write " + target + ": " + std::strerror(failure != 0 ? failure : errno));
}

void Replace(const std::string &temporary, const std::string &path, const std::string &shown) {
  std::error_code error;
  fs::rename(temporary, path, error);
#ifdef _WIN32
  if (error) {
    // Windows' rename does not replace; the target is a regular file here.
    std::error_code ignored;
    fs::remove(path, ignored);
    error.clear();
    fs::rename(temporary, path, error);
  }
#endif
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw OutputError("cannot write " + shown + ": " + error.message());
  }
}

// The path as compared with another: absolute, and every link that exists
// followed.
fs::path Comparable(const std::string &path) {
  std::error_code error;
  const fs::path followed = FollowLinks(path).value_or(fs::path(path));
  fs::path canonical = fs::weakly_canonical(followed, error);
  return error ? fs::absolute(followed, error).lexically_normal() : canonical;
}

} // namespace

void WriteStandardOutput(const std::string &text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const int reason = errno;
  if (!written || std::fflush(stdout) != 0)
    throw OutputError("cannot write standard output: " +
                      std::string(std::strerror(written ? errno : reason)));
}

void CheckOutputFile(const std::string &path) {
  if (path == kStandardOutputPath) return;
  const Target target = Resolve(path);
  if (target.exists && !target.special && !Writable(target.path)) throw OutputError(path + ": not writable");
  const std::string probe = target.special ? target.path : TemporaryBeside(target.path);
  std::FILE *file = std::fopen(probe.c_str(), target.special ? "ab" : "wb");
  if (file == nullptr) throw OutputError("cannot write " + path + ": " + std::strerror(errno));
  std::fclose(file);
  if (!target.special) std::remove(probe.c_str());
}

void WriteOutputFile(const std::string &path, const std::string &contents) {
  if (path == kStandardOutputPath) {
    WriteStandardOutput(contents);
    return;
  }
  const Target target = Resolve(path);
  if (target.special) {
    WriteBytes(target.path, contents, path);
    return;
  }
  std::error_code error;
  const fs::perms kept = target.exists ? fs::status(target.path, error).permissions() : fs::perms::unknown;
  if (target.exists && !Writable(target.path)) throw OutputError(path + ": not writable");
  const std::string temporary = TemporaryBeside(target.path);
  try {
    WriteBytes(temporary, contents, path);
    if (kept != fs::perms::unknown) {
      fs::permissions(temporary, kept & fs::perms::mask, error);
      if (error) throw OutputError("cannot write " + path + ": " + error.message());
    }
  } catch (...) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
  Replace(temporary, target.path, path);
}

bool SameOutputTarget(const std::string &a, const std::string &b) {
  if (a == kStandardOutputPath || b == kStandardOutputPath) return a == b;
  return Comparable(a) == Comparable(b);
}

void RefuseOutputOnto(const std::string &path, const std::string &kept, const std::string &what) {
  if (path == kStandardOutputPath || kept.empty()) return;
  const fs::path target = Comparable(path), guarded = Comparable(kept);
  // Inside: every part of the guarded path starts the target's.
  auto mismatch = std::mismatch(guarded.begin(), guarded.end(), target.begin(), target.end());
  if (mismatch.first == guarded.end()) throw OutputError(path + " is " + what + "; it is not overwritten");
}

} // namespace orvane
