// Loading modules with LoadLibrary.
#include <windows.h>

#include <string>
#include <vector>

#include "loader/dynamic_library.h"
#include "support/joined_path.h"
#include "support/windows_text.h"

namespace orvane {

namespace {

// This host's pointers are 8 bytes in the x86-64 build, 4 in the x86 one.
constexpr bool kHostIs64Bit = sizeof(void *) == 8;

class WindowsLibrary final : public DynamicLibrary {
public:
  explicit WindowsLibrary(HMODULE handle) : handle_(handle) {}
  ~WindowsLibrary() override { FreeLibrary(handle_); }
  void *Symbol(const char *name) const override {
    return reinterpret_cast<void *>(GetProcAddress(handle_, name));
  }
  const void *Identity() const override { return handle_; }

private:
  HMODULE handle_;
};

} // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string &path, std::string &error) {
  // No error boxes: a module that cannot load is reported, not shown.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE handle = LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetErrorMode(previous);
  if (handle == nullptr) {
    error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return nullptr;
  }
  return std::make_unique<WindowsLibrary>(handle);
}

// A host of Windows loads the modules of its own processor.
bool DynamicLibrary::Loads(ModuleFormat format, Processor processor) {
  return format == ModuleFormat::Pe && processor == (kHostIs64Bit ? Processor::X86_64 : Processor::X86);
}

std::string DynamicLibrary::ExecutablePath() {
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return "";
  return Narrow(std::wstring(buffer.data(), length));
}

std::string DynamicLibrary::ExecutableFolder() { return FolderOf(ExecutablePath()); }

} // namespace orvane
