#include "support/output_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace orvane {

namespace fs = std::filesystem;

namespace {

// Whether path exists and is no regular file (following links).
bool IsSpecialFile(const std::string &path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_regular_file(status);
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

void Replace(const std::string &temporary, const std::string &path) {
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
    throw OutputError("cannot write " + path + ": " + error.message());
  }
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
  const bool special = IsSpecialFile(path);
  const std::string probe = special ? path : TemporaryBeside(path);
  std::FILE *file = std::fopen(probe.c_str(), special ? "ab" : "wb");
  if (file == nullptr) throw OutputError("cannot write " + path + ": " + std::strerror(errno));
  std::fclose(file);
  if (!special) std::remove(probe.c_str());
}

void WriteOutputFile(const std::string &path, const std::string &contents) {
  if (IsSpecialFile(path)) {
    WriteBytes(path, contents, path);
    return;
  }
  const std::string temporary = TemporaryBeside(path);
  try {
    WriteBytes(temporary, contents, path);
  } catch (...) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
  Replace(temporary, path);
}

} // namespace orvane
