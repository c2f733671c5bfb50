// The Mach-O mapper over arbitrary files: any file is mapped or refused with
// an error, never crashes the host, never runs for long. What it maps is not
// called.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "loader/dynamic_library.h"

namespace {

// The one file the inputs are written to in turn: a file in memory
// (memfd_create), named by its descriptor, so that no input reaches a disk
// and none is left behind, and no name another user made can stand in for it.
class InputFile {
public:
  InputFile() : fd_(memfd_create("orvane-fuzz-macho", MFD_CLOEXEC)) {
    if (fd_ < 0) __builtin_trap();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~InputFile() { close(fd_); }
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  // Replaces the file's bytes with size bytes of data.
  void Write(const uint8_t *data, size_t size) {
    if (ftruncate(fd_, 0) != 0) __builtin_trap();
    for (size_t done = 0; done < size;) {
      const ssize_t wrote = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) __builtin_trap();
      done += static_cast<size_t>(wrote);
    }
  }
  const std::string &path() const { return path_; }

private:
  std::string path_;
  int fd_ = -1;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static InputFile file;
  file.Write(data, size);
  std::string error;
  const std::unique_ptr<orvane::DynamicLibrary> library = orvane::OpenMachOImage(file.path(), error);
  if (library == nullptr && error.empty()) __builtin_trap();
  return 0;
}
