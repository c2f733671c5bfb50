// Loading modules with LoadLibrary.
#include <windows.h>

#include <string>
#include <vector>

#include "loader/dynamic_library.h"
#include "support/windows_text.h"

namespace orvane {

namespace {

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

const char *DynamicLibrary::ModuleExtension() { return sizeof(void *) == 8 ? ".cdl64" : ".cdl"; }

std::string DynamicLibrary::ExecutableFolder() {
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return "";
  const std::string exe = Narrow(std::wstring(buffer.data(), length));
  return exe.substr(0, exe.find_last_of("\\/"));
}

bool LooksLikeMachO(const std::string &) { return false; }

std::unique_ptr<DynamicLibrary> OpenMachOImage(const std::string &, std::string &error) {
  error = "macOS modules can only be mapped by an x86-64 System V host";
  return nullptr;
}

} // namespace orvane
