// A plug-in module loaded into the stand-in host: the host's table it is
// given, its c4d_main, what it registered, and the host's accounting of every
// allocation, string and resource it holds.
#ifndef ORVANE_HOST_MODULE_H
#define ORVANE_HOST_MODULE_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "dynamic_library.h"
#include "host_objects.h"
#include "orvane_abi.h"
#include "resource_files.h"

namespace orvane {

// Anything the host cannot do for the caller, in one line.
class HostError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct HostOptions {
  int32_t version = 11500;     // the version number the table carries
  int32_t register_answer = 1; // what register_plugin answers when it accepts
  std::string language = "us"; // the strings_XX folder to read
  std::string module;          // the module's file name in the folder; when
                               // empty, the one file with this platform's
                               // extension
};

struct RegisteredShader {
  int32_t id = 0;
  std::string name;
  int32_t info = 0;
  std::string description_name;
  OrvShaderPlugin record{};
  std::optional<Description> description; // registered for this id, if any
};

struct StartupAnswers {
  int32_t system_init = 0;
  int32_t load_resource = 0;
  int32_t start = 0;
};

class ShaderNode;

class Module {
public:
  // Loads the one module of this platform in folder. Throws HostError.
  static std::unique_ptr<Module> Load(const std::string &folder, HostOptions options = {});
  ~Module();

  // c4d_main itself.
  int32_t Main(int32_t action, void *arg1 = nullptr, void *arg2 = nullptr, void *arg3 = nullptr);
  // System init with this host's table and the module's path.
  int32_t SystemInit();
  int32_t Message(int32_t id, void *data = nullptr);
  int32_t Start();
  int32_t End();
  // Any action as this host sends it: system init with its own table and
  // path, messages with message_id, the others bare.
  int32_t Send(int32_t action, int32_t message_id = 0);

  // System init, message 1, start, as a host starts a module.
  StartupAnswers Startup();
  // The same, or HostError saying which step failed and why.
  void StartOrThrow();
  // Disposes of every node still alive, sends end actions until every
  // system init is balanced, unloads the module, and returns what the module
  // left unreleased, one line each. Safe to call twice.
  std::vector<std::string> Shutdown();

  const std::vector<RegisteredShader> &shaders() const { return shaders_; }
  const RegisteredShader *FindShader(int32_t id) const;
  // Errors the host met while serving the module (resource files, bad calls).
  std::vector<std::string> diagnostics() const;

  const std::string &folder() const { return folder_; }
  const std::string &path() const { return path_; }
  const OrvHostTable *table() const { return &context_.table; }
  HostOptions &options() { return options_; }

  // Accounting, at any time.
  size_t live_allocations() const;
  size_t live_strings() const;
  size_t live_resources() const;
  size_t string_creations() const;
  // Resources the module had the host load, and released, so far.
  size_t resource_loads() const;
  size_t resource_frees() const;
  // Calls the module made into the host's table so far.
  uint64_t host_calls() const { return host_calls_.load(); }
  // While set, mem_alloc answers null.
  void set_allocation_failure(bool fail) { fail_allocations_ = fail; }

  Module(const Module &) = delete;
  Module &operator=(const Module &) = delete;

private:
  friend struct HostCallbacks;
  friend class ShaderNode;

  struct Context {
    OrvHostTable table; // first, so the table's address is the context's
    Module *module;
  };
  struct Allocation {
    uintptr_t size;
    std::string file;
    int32_t line;
  };

  Module(std::string folder, std::string path, std::unique_ptr<DynamicLibrary> library,
         OrvMainFn main, HostOptions options);
  static Module &Of(const OrvHostTable *table);
  void Diagnose(const std::string &message);
  // The text of a string this host handed out, or HostError.
  std::string StringText(const OrvString *s) const;
  // s, if string_create made it; else HostError.
  OrvString *OwnString(OrvString *s) const;
  std::vector<std::string> LeftOver() const;
  void ReleaseLeftOver();

  std::string folder_;
  std::string path_;
  std::unique_ptr<DynamicLibrary> library_;
  OrvMainFn main_;
  HostOptions options_;
  Context context_;
  int open_inits_ = 0;

  std::vector<RegisteredShader> shaders_;
  std::map<int32_t, Description> descriptions_;
  std::set<ShaderNode *> nodes_;

  mutable std::mutex mutex_; // guards what follows
  std::vector<std::string> diagnostics_;
  std::map<void *, Allocation> allocations_;
  std::set<OrvString *> strings_;
  std::set<OrvResource *> resources_;
  size_t string_creations_ = 0;
  size_t resource_loads_ = 0;
  size_t resource_frees_ = 0;
  OrvString empty_string_;

  std::atomic<uint64_t> host_calls_{0};
  std::atomic<bool> fail_allocations_{false};
};

} // namespace orvane

#endif
