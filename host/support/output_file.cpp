#include "support/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>

#include "support/joined_path.h"
#include "support/write_all.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// Links followed at most, as the system's own limit goes.
constexpr int kMaxLinks = 40;

// How a write to a path reaches its file.
enum class Reach {
  Create,     // nothing is there yet: a new file is made
  Replace,    // a regular file: replaced by a complete new one
  InPlace,    // no regular file (a device, a FIFO, a terminal, a file of
              // /proc): opened as it is and written from its start
  Descriptor, // a descriptor of this process: written through it
};

struct Target {
  Reach reach = Reach::Create;
  std::string path;                    // the file at the end of the links
  fs::perms kept = fs::perms::unknown; // a replaced file's permission bits
  int descriptor = -1;                 // the descriptor written through
};

// The file mode creation mask the process started with, once kept.
std::optional<unsigned> starting_umask;

[[noreturn]] void Fail(const std::string &shown, const std::string &reason) {
  throw OutputError("cannot write " + shown + ": " + reason);
}

[[noreturn]] void FailWith(const std::string &shown, int error) { Fail(shown, std::strerror(error)); }

#ifdef _WIN32
int CloseFile(int descriptor) { return _close(descriptor); }
#else
int CloseFile(int descriptor) { return close(descriptor); }
#endif

void RemoveFile(const std::string &path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// The folder path lies in with every link followed, as the system resolves
// it; "" when it cannot be.
std::string RealFolder(const fs::path &path) {
#ifdef _WIN32
  (void)path;
  return "";
#else
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  char *real = realpath(parent.c_str(), nullptr);
  if (real == nullptr) return "";
  const std::string folder = real;
  std::free(real);
  return folder;
#endif
}

// The descriptor path names when it lies in this process's own folder of
// descriptors, /proc/PID/fd or a thread's /proc/PID/task/TID/fd, where
// /dev/stdout, /dev/fd and /proc/self lead; nothing otherwise.
std::optional<int> OwnDescriptor(const std::string &folder, const fs::path &path) {
#ifdef _WIN32
  (void)folder;
  (void)path;
  return std::nullopt;
#else
  const auto AllDigits = [](const std::string &text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string name = path.filename().string();
  if (!AllDigits(name) || name.size() > 9) return std::nullopt;
  const std::string own = "/proc/" + std::to_string(getpid());
  const std::string task = own + "/task/";
  const bool of_process = folder == own + "/fd";
  const bool of_thread = folder.size() > task.size() + 3 && folder.compare(0, task.size(), task) == 0 &&
                         folder.compare(folder.size() - 3, 3, "/fd") == 0 &&
                         AllDigits(folder.substr(task.size(), folder.size() - 3 - task.size()));
  if (!of_process && !of_thread) return std::nullopt;
  return std::stoi(name);
#endif
}

// Follows path's own links one at a time to what a write reaches. A link
// into /proc names a file a process has open, not a place in a folder: it is
// written in place, through the descriptor when it is one of ours. Links of
// the folders on the way stay as they are: renaming in a folder reached
// through a link renames in the real one.
Target Resolve(const std::string &shown) {
  fs::path path = shown;
  for (int links = 0; links <= kMaxLinks; ++links) {
    const std::string folder = RealFolder(path);
    if (const std::optional<int> descriptor = OwnDescriptor(folder, path))
      return {Reach::Descriptor, path.string(), fs::perms::unknown, *descriptor};
    if (folder.rfind("/proc/", 0) == 0) return {Reach::InPlace, path.string()};
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) return {Reach::Create, path.string()};
    if (error == std::errc::too_many_symbolic_link_levels) break;
    if (error) Fail(shown, error.message());
    if (fs::is_regular_file(status)) return {Reach::Replace, path.string(), status.permissions()};
    if (!fs::is_symlink(status)) return {Reach::InPlace, path.string()};
    const fs::path next = fs::read_symlink(path, error);
    if (error) Fail(shown, error.message());
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  throw OutputError(shown + ": too many levels of symbolic links");
}

// Whether the permissions of an existing file let us write it: some write
// bit set, and (where the system says) this process allowed to use it.
bool Writable(const Target &target) {
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((target.kept & write) == fs::perms::none) return false;
#ifndef _WIN32
  if (access(target.path.c_str(), W_OK) != 0) return false;
#endif
  return true;
}

unsigned CurrentUmask() {
#ifdef _WIN32
  return 0;
#else
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<unsigned>(mask);
#endif
}

// The permissions of a new file: what the starting mask leaves of 0666.
unsigned NewFileMode() {
  if (!starting_umask) starting_umask = CurrentUmask();
  return 0666u & ~*starting_umask;
}

// A new file beside target with a short name no other writer has, made with
// mode from the start and never through a link; its descriptor, with its
// name in temporary.
int MakeTemporary(const fs::path &target, unsigned mode, std::string &temporary, const std::string &shown) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
#ifdef _WIN32
  (void)mode; // Windows keeps no permission bits but read-only, which a written target has not
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary =
        (folder / (".orvane-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++)))
            .string();
    int descriptor = -1;
    if (_sopen_s(&descriptor, temporary.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYNO,
                 _S_IREAD | _S_IWRITE) == 0)
      return descriptor;
    if (errno != EEXIST) break;
  }
  FailWith(shown, errno);
#else
  temporary = (folder / ".orvane-XXXXXX").string();
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) FailWith(shown, errno);
  if (fchmod(descriptor, static_cast<mode_t>(mode)) != 0) {
    const int error = errno;
    close(descriptor);
    RemoveFile(temporary);
    FailWith(shown, error);
  }
  return descriptor;
#endif
}

void WriteAll(int descriptor, const std::string &contents, const std::string &shown) {
  if (!orvane::WriteAll(descriptor, contents.data(), contents.size())) FailWith(shown, errno);
}

// A file written in place, opened for writing without truncating it.
int OpenInPlace(const Target &target, const std::string &shown) {
#ifdef _WIN32
  const int descriptor = _open(target.path.c_str(), _O_WRONLY | _O_BINARY);
#else
  int descriptor;
  do descriptor = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  while (descriptor < 0 && errno == EINTR);
#endif
  if (descriptor < 0) FailWith(shown, errno);
  return descriptor;
}

// Whether a file written in place can be opened for writing, found out
// without opening it: opening and closing a FIFO would end what its reader
// reads before the output came, and a device may act on being opened.
void CheckInPlace(const Target &target, const std::string &shown) {
#ifdef _WIN32
  CloseFile(OpenInPlace(target, shown));
#else
  struct stat status;
  if (stat(target.path.c_str(), &status) != 0) FailWith(shown, errno);
  if (S_ISDIR(status.st_mode)) FailWith(shown, EISDIR);
  if (access(target.path.c_str(), W_OK) != 0) FailWith(shown, errno);
#endif
}

// A descriptor of ours that is open, and open for writing.
void CheckDescriptor(int descriptor, const std::string &shown) {
#ifdef _WIN32
  (void)descriptor;
  (void)shown;
#else
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) FailWith(shown, errno);
  if ((flags & O_ACCMODE) == O_RDONLY) FailWith(shown, EBADF);
#endif
}

// Through the descriptor, after what stdio holds for it, at the position the
// descriptor has.
void WriteThrough(int descriptor, const std::string &contents, const std::string &shown) {
  if (descriptor == 1) std::fflush(stdout);
  if (descriptor == 2) std::fflush(stderr);
  CheckDescriptor(descriptor, shown);
  WriteAll(descriptor, contents, shown);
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
    RemoveFile(temporary);
    Fail(shown, error.message());
  }
}

// A regular file, new or replaced: a complete temporary file takes its place.
void WriteReplacing(const Target &target, const std::string &contents, const std::string &shown) {
  if (target.reach == Reach::Replace && !Writable(target)) throw OutputError(shown + ": not writable");
  const unsigned mode =
      target.reach == Reach::Replace ? static_cast<unsigned>(target.kept & fs::perms::mask) : NewFileMode();
  std::string temporary;
  const int descriptor = MakeTemporary(target.path, mode, temporary, shown);
  try {
    WriteAll(descriptor, contents, shown);
  } catch (...) {
    CloseFile(descriptor);
    RemoveFile(temporary);
    throw;
  }
  if (CloseFile(descriptor) != 0) {
    const int error = errno;
    RemoveFile(temporary);
    FailWith(shown, error);
  }
  Replace(temporary, target.path, shown);
}

// The path as compared with another: absolute, and every link that exists
// followed, also a descriptor's to the file it has open.
fs::path Comparable(const std::string &path) {
  fs::path followed = path;
  try {
    followed = Resolve(path).path;
  } catch (const OutputError &) {
    // links that cannot be followed: the path as it is
  }
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(followed, error);
  return error ? fs::absolute(followed, error).lexically_normal() : canonical;
}

} // namespace

void KeepStartingUmask() { starting_umask = CurrentUmask(); }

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
  switch (target.reach) {
  case Reach::Descriptor: CheckDescriptor(target.descriptor, path); return;
  case Reach::InPlace: CheckInPlace(target, path); return;
  case Reach::Replace:
    if (!Writable(target)) throw OutputError(path + ": not writable");
    break;
  case Reach::Create: break;
  }
  std::string probe;
  CloseFile(MakeTemporary(target.path, 0600, probe, path));
  RemoveFile(probe);
}

bool WrittenInPlace(const std::string &path) {
  if (path == kStandardOutputPath) return true;
  if (path.empty()) return false;
  try {
    const Reach reach = Resolve(path).reach;
    return reach == Reach::InPlace || reach == Reach::Descriptor;
  } catch (const OutputError &) {
    return false;
  }
}

bool IsStandardOutput(const std::string &path) { return OutputDescriptor(path) == 1; }

std::optional<int> OutputDescriptor(const std::string &path) {
  if (path == kStandardOutputPath) return 1;
  if (path.empty()) return std::nullopt;
  try {
    const Target target = Resolve(path);
    if (target.reach == Reach::Descriptor) return target.descriptor;
  } catch (const OutputError &) {
    // links that cannot be followed name no descriptor; writing says why
  }
  return std::nullopt;
}

void WriteOutputFile(const std::string &path, const std::string &contents) {
  if (path == kStandardOutputPath) {
    WriteStandardOutput(contents);
    return;
  }
  const Target target = Resolve(path);
  switch (target.reach) {
  case Reach::Descriptor: WriteThrough(target.descriptor, contents, path); return;
  case Reach::InPlace: {
    const int descriptor = OpenInPlace(target, path);
    try {
      WriteAll(descriptor, contents, path);
    } catch (...) {
      CloseFile(descriptor);
      throw;
    }
    if (CloseFile(descriptor) != 0) FailWith(path, errno);
    return;
  }
  case Reach::Create:
  case Reach::Replace: WriteReplacing(target, contents, path); return;
  }
}

bool SameOutputTarget(const std::string &a, const std::string &b) {
  if (a == kStandardOutputPath || b == kStandardOutputPath) return IsStandardOutput(a) && IsStandardOutput(b);
  return Comparable(a) == Comparable(b);
}

void RefuseOutputOnto(const std::string &path, const std::string &kept, const std::string &what) {
  if (path == kStandardOutputPath || kept.empty()) return;
  const fs::path target = Comparable(path), guarded = Comparable(kept);
  // Inside: every part of the guarded path starts the target's.
  auto mismatch = std::mismatch(guarded.begin(), guarded.end(), target.begin(), target.end());
  if (mismatch.first == guarded.end()) throw OutputError(path + " is " + what + "; it is not overwritten");
}

void RefuseOutputOntoPlugin(const std::string &output, const std::string &module_path,
                            const std::string &folder) {
  RefuseOutputOnto(output, module_path, "the module under test");
  RefuseOutputOnto(output, JoinedPath(folder, "res"), "in the plug-in's resources");
}

} // namespace orvane
