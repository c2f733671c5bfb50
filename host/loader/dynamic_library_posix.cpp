// Loading modules with dlopen.
#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "loader/dynamic_library.h"
#include "support/joined_path.h"

namespace orvane {

namespace {

class PosixLibrary final : public DynamicLibrary {
public:
  explicit PosixLibrary(void *handle) : handle_(handle) {}
  ~PosixLibrary() override { dlclose(handle_); }
  void *Symbol(const char *name) const override { return dlsym(handle_, name); }
  const void *Identity() const override { return handle_; }

private:
  void *handle_;
};

} // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string &path, std::string &error) {
  const std::optional<ModuleKind> kind = KindOfModule(path);
  if (kind && kind->format == ModuleFormat::MachO) return OpenMachOImage(path, error);
  dlerror();
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char *reason = dlerror();
    error = reason != nullptr ? reason : "the loader refused it";
    return nullptr;
  }
  return std::make_unique<PosixLibrary>(handle);
}

// Every ELF and Mach-O file goes to the loaders, which say what is wrong with
// one of another processor themselves.
bool DynamicLibrary::Loads(ModuleFormat format, Processor) { return format != ModuleFormat::Pe; }

std::string DynamicLibrary::ExecutablePath() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // A name that fills the buffer may have been cut: not known, then.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size() - 1) return "";
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string DynamicLibrary::ExecutableFolder() { return FolderOf(ExecutablePath()); }

} // namespace orvane
