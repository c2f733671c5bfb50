// A plug-in module loaded into the stand-in host: its c4d_main, the host's
// table it is given, what it registered, the nodes made of its shaders, and
// the host's accounting of everything it holds.
#ifndef ORVANE_HOST_RUNTIME_MODULE_H
#define ORVANE_HOST_RUNTIME_MODULE_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "loader/dynamic_library.h"
#include "orvane_abi.h"
#include "runtime/host_error.h"
#include "runtime/host_table.h"
#include "runtime/registry.h"
#include "runtime/shader_node.h"

namespace orvane {

// The options that name a module's folder and its file, as errors that
// advise them print them.
struct ModuleOptionNames {
  const char *folder = "--plugin";
  const char *module = "--module";
};

// "give --plugin FOLDER --module FILE" for file, each word as the user's
// shell reads it back, or in words when one of them cannot be pasted.
std::string GiveFolderAndName(const std::filesystem::path &file, const ModuleOptionNames &options = {});

struct StartupAnswers {
  int32_t system_init = 0;
  int32_t load_resource = 0;
  int32_t start = 0;
};

class Module {
public:
  // Loads the module of folder that options name, or the one module of this
  // platform there. Throws HostError.
  static std::unique_ptr<Module> Load(const std::string &folder, HostOptions options = {});
  // The path Load would load: the module called name in folder, or with an
  // empty name the one module of this platform there, its errors advising
  // the options named. Throws HostError.
  static std::string Locate(const std::string &folder, const std::string &name,
                            const ModuleOptionNames &options = {});
  // HostError naming the platform and the host that loads it when the
  // module at path is one this host cannot load.
  static void RequireThisPlatform(const std::string &path);
  ~Module();

  // c4d_main itself. System inits that answer ORV_ANSWER_OK and the end
  // actions that balance them are counted, whoever's table they carry: the
  // table is open from the first until the last returns.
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
  // The same, but the module stays loaded and what the host holds for it
  // stays allocated: for a process about to end, in which threads of the
  // module may still run its code and call the table. The Module must then
  // be left alive too (never destroyed).
  std::vector<std::string> ShutdownAndKeep();

  // A new node of shader id, initialised as the host makes nodes: allocated,
  // then init. The module disposes of it at shutdown if its owners have not.
  // HostError when no such shader is registered or its allocator fails.
  std::shared_ptr<ShaderNode> NewNode(int32_t id, bool with_container = true);

  const std::deque<RegisteredShader> &shaders() const { return services_.registry.shaders(); }
  const RegisteredShader *FindShader(int32_t id) const { return services_.registry.Find(id); }
  // The first shader registered, or HostError saying there is none.
  const RegisteredShader &FirstShader() const;
  const std::string &folder() const { return services_.folder; }
  const std::string &path() const { return path_; }
  const OrvHostTable *table() const { return &context_.table; }

  // The host's books on the module, at any time: what it holds and the
  // faults the host met while serving it (resource files, bad calls).
  Accounting &accounting() { return services_.accounting; }
  const Accounting &accounting() const { return services_.accounting; }
  // Calls the module made into the host's table so far.
  uint64_t host_calls() const { return services_.calls.load(); }
  // The entries the calls since the first calls_before called, in the order
  // called, each once: "node_container, container_get_bool"; of the last
  // kRecentCalls calls only, when there were more.
  std::string EntriesCalledSince(uint64_t calls_before) const;
  // Registrations the host refused so far because the id was registered
  // already, over every start of the module.
  size_t repeated_registrations() const { return services_.repeated_registrations; }

  Module(const Module &) = delete;
  Module &operator=(const Module &) = delete;

private:
  Module(std::string folder, std::string path, std::unique_ptr<DynamicLibrary> library, OrvMainFn main,
         HostOptions options);

  std::string path_;
  // Disposes of the nodes, balances every system init, and answers what is
  // left: what both shutdowns do first.
  std::vector<std::string> EndAll();

  std::unique_ptr<DynamicLibrary> library_;
  OrvMainFn main_;
  HostServices services_;
  HostContext context_;
  int open_inits_ = 0;
  bool kept_ = false; // ShutdownAndKeep ran
};

} // namespace orvane

#endif
