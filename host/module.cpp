/*
 * Loads a plug-in module as a shared library, gives it a table of host functions and drives it
 * through its one entry point. Load opens the file and claims it for this process; SystemInit,
 * Message and Start bring the module up, and Shutdown ends and unloads it. The module's calls come
 * back through HostCallbacks, where Guard finds the Module behind the table and turns exceptions
 * into diagnostics. Memory, strings and resources handed out are recorded under mutex_, so that
 * whatever is left over can be listed and freed.
 */
#include "module.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "shader_node.h"

namespace orvane {

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx. "é" is C3
// A9: C3 counts, but A9 masked with C0 gives 80 and does not, so the result is 1.
int32_t CharacterCount(const std::string &text) {
  int32_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

namespace {

// The module called name in folder, or the one module of this platform there.
std::string FindModule(const std::string &folder, const std::string &name) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(folder, error))
    throw HostError("plug-in folder " + folder + " does not exist or is not a folder");
  if (!name.empty()) {
    // The name has to be a plain entry of folder, so anything with a separator of either kind, and
    // the two dot names, is refused before a path is built.
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
      throw HostError("module name '" + name + "' is not a file name");
    const std::string path = folder + "/" + name;
    if (!fs::is_regular_file(path, error)) throw HostError("no module " + name + " in plug-in folder " + folder);
    return path;
  }
  const std::string extension = DynamicLibrary::ModuleExtension();
  std::vector<std::string> found;
  for (const fs::directory_entry &entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == extension && entry.is_regular_file(error))
      found.push_back(entry.path().filename().string());
  if (error) throw HostError("plug-in folder " + folder + " cannot be read: " + error.message());
  if (found.empty()) throw HostError("no module (*" + extension + ") in plug-in folder " + folder);
  // Directory order is unspecified, so with several candidates a pick would be arbitrary; the
  // error lists them instead, as in "a.so, b.so".
  if (found.size() > 1) {
    std::string names;
    for (const std::string &found_name : found) names += (names.empty() ? "" : ", ") + found_name;
    throw HostError("plug-in folder " + folder + " holds several modules: " + names);
  }
  return folder + "/" + found.front();
}

// The loads alive in this process. A module keeps its state in its own
// globals, once per process, so two hosts must not drive one load at once.
std::mutex loads_mutex;
std::set<const void *> live_loads;

} // namespace

// The host's table entries. Every one counts the call, and none lets an
// exception cross back into the module.
struct HostCallbacks {
  // Runs body with the Module behind table and returns its answer; on an exception it records a
  // diagnostic under name and returns fallback. Bodies of callbacks that answer nothing return 0,
  // because Guard needs a value of type R.
  template <typename F, typename R>
  static R Guard(const OrvHostTable *table, const char *name, R fallback, F body) {
    Module &module = Module::Of(table);
    module.host_calls_.fetch_add(1, std::memory_order_relaxed);
    try {
      return body(module);
    } catch (const std::exception &error) {
      // Unwinding has released any lock_guard the body held, so Diagnose can take mutex_ here;
      // std::mutex is not recursive.
      module.Diagnose(std::string(name) + ": " + error.what());
    } catch (...) {
      module.Diagnose(std::string(name) + ": failed");
    }
    return fallback;
  }

  static OrvResource *ORV_CALL ResourceLoad(const OrvHostTable *table, const char *folder) {
    return Guard(table, "resource_load", static_cast<OrvResource *>(nullptr), [&](Module &m) {
      if (folder == nullptr) throw HostError("null folder");
      const std::map<int32_t, std::string> strings =
          ResourceFolder(folder, m.options_.language).LoadStrings();
      auto resource = std::make_unique<OrvResource>();
      resource->folder = folder;
      for (const auto &[id, text] : strings) resource->strings[id].text = text;
      std::lock_guard<std::mutex> lock(m.mutex_);
      // Recorded while the unique_ptr still owns the resource: if the insert throws, the resource
      // is deleted and not leaked.
      m.resources_.insert(resource.get());
      ++m.resource_loads_;
      return resource.release();
    });
  }

  static void ORV_CALL ResourceFree(const OrvHostTable *table, OrvResource *resource) {
    Guard(table, "resource_free", 0, [&](Module &m) {
      if (resource == nullptr) return 0;
      std::lock_guard<std::mutex> lock(m.mutex_);
      if (m.resources_.erase(resource) == 0) throw HostError("not a resource of this host");
      ++m.resource_frees_;
      delete resource;
      return 0;
    });
  }

  static const OrvString *ORV_CALL ResourceString(const OrvHostTable *table,
                                                  const OrvResource *resource, int32_t id) {
    Module &module = Module::Of(table);
    // The fallback is the host's empty string, so the module gets a string to read even when the
    // call fails. A null resource or an unknown id gives the same string without a diagnostic.
    return Guard(table, "resource_string", static_cast<const OrvString *>(&module.empty_string_), [&](Module &m) -> const OrvString * {
      std::lock_guard<std::mutex> lock(m.mutex_);
      OrvResource *own = const_cast<OrvResource *>(resource);
      if (resource == nullptr) return &m.empty_string_;
      if (m.resources_.count(own) == 0) throw HostError("not a resource of this host");
      const auto found = resource->strings.find(id);
      // The pointer leads into the resource and ends with it at resource_free.
      return found != resource->strings.end() ? &found->second : &m.empty_string_;
    });
  }

  static int32_t ORV_CALL RegisterDescription(const OrvHostTable *table, int32_t id,
                                              const OrvString *name, const OrvResource *) {
    return Guard(table, "register_description", 0, [&](Module &m) {
      const std::string text = m.StringText(name);
      Description description = ResourceFolder(m.folder_, m.options_.language).LoadDescription(text);
      m.descriptions_[id] = std::move(description);
      return 1;
    });
  }

  static int32_t ORV_CALL RegisterPlugin(const OrvHostTable *table, int32_t type,
                                         const void *record) {
    return Guard(table, "register_plugin", 0, [&](Module &m) {
      if (type != ORV_PLUGIN_SHADER) throw HostError("unknown plug-in type " + std::to_string(type));
      if (record == nullptr) throw HostError("null record");
      int32_t size = 0;
      // The record begins with its own size, which is read alone first, so that a record stating a
      // smaller size is refused before the full copy. A longer record passes, and only its first
      // sizeof(OrvShaderPlugin) bytes are used.
      std::memcpy(&size, record, sizeof size);
      if (size < static_cast<int32_t>(sizeof(OrvShaderPlugin)))
        throw HostError("shader record of " + std::to_string(size) + " bytes is too small");
      RegisteredShader shader;
      std::memcpy(&shader.record, record, sizeof shader.record);
      const OrvShaderPlugin &r = shader.record;
      if (!r.alloc || !r.destructor || !r.init || !r.init_render || !r.free_render || !r.output)
        throw HostError("shader record lacks an entry point");
      if (m.FindShader(r.id) != nullptr)
        throw HostError("plug-in id " + std::to_string(r.id) + " is registered already");
      // register_answer sets what the module is told: 0 refuses a valid record without storing it,
      // any other value is returned as the answer after the shader is stored.
      if (m.options_.register_answer == 0) return 0;
      shader.id = r.id;
      shader.name = m.StringText(r.name);
      shader.info = r.info;
      shader.description_name = m.StringText(r.description);
      const auto description = m.descriptions_.find(r.id);
      // The description is taken only if it was registered earlier, under the plug-in's id and
      // with the name the record gives. Registered later, or under another name, it leaves
      // shader.description empty.
      if (description != m.descriptions_.end() && description->second.name == shader.description_name)
        shader.description = description->second;
      m.shaders_.push_back(std::move(shader));
      return m.options_.register_answer;
    });
  }

  static OrvContainer *ORV_CALL NodeContainer(const OrvHostTable *table, OrvNode *node) {
    return Guard(table, "node_container", static_cast<OrvContainer *>(nullptr),
                 [&](Module &) { return node != nullptr ? node->container : nullptr; });
  }

  template <typename T>
  static T Get(const OrvContainer *container, int32_t id, T preset) {
    if (container == nullptr) throw HostError("null container");
    return ContainerGet<T>(*container, id, preset);
  }

  template <typename T> static void Set(OrvContainer *container, int32_t id, T value) {
    if (container == nullptr) throw HostError("null container");
    container->values[id] = value;
  }

  static float ORV_CALL GetReal(const OrvHostTable *table, const OrvContainer *container,
                                int32_t id, float preset) {
    return Guard(table, "container_get_real", preset,
                 [&](Module &) { return Get<float>(container, id, preset); });
  }

  static void ORV_CALL SetReal(const OrvHostTable *table, OrvContainer *container, int32_t id,
                               float value) {
    Guard(table, "container_set_real", 0, [&](Module &) {
      Set<float>(container, id, value);
      return 0;
    });
  }

  static int32_t ORV_CALL GetBool(const OrvHostTable *table, const OrvContainer *container,
                                  int32_t id, int32_t preset) {
    return Guard(table, "container_get_bool", preset,
                 [&](Module &) { return Get<int32_t>(container, id, preset); });
  }

  static void ORV_CALL SetBool(const OrvHostTable *table, OrvContainer *container, int32_t id,
                               int32_t value) {
    Guard(table, "container_set_bool", 0, [&](Module &) {
      Set<int32_t>(container, id, value);
      return 0;
    });
  }

  static OrvString *ORV_CALL StringCreate(const OrvHostTable *table) {
    return Guard(table, "string_create", static_cast<OrvString *>(nullptr), [&](Module &m) {
      auto string = std::make_unique<OrvString>();
      std::lock_guard<std::mutex> lock(m.mutex_);
      m.strings_.insert(string.get());
      ++m.string_creations_;
      return string.release();
    });
  }

  static void ORV_CALL StringCopy(const OrvHostTable *table, OrvString *dst,
                                  const OrvString *src) {
    Guard(table, "string_copy", 0, [&](Module &m) {
      // The text is copied out first, because StringText and OwnString each take mutex_ and must
      // not nest. The copy also lets dst and src be the same string.
      const std::string text = m.StringText(src);
      m.OwnString(dst)->text = text;
      return 0;
    });
  }

  static int32_t ORV_CALL StringLength(const OrvHostTable *table, const OrvString *s) {
    return Guard(table, "string_length", 0,
                 [&](Module &m) { return CharacterCount(m.StringText(s)); });
  }

  static void ORV_CALL StringSetCString(const OrvHostTable *table, OrvString *s, const char *text,
                                        int32_t count, int32_t encoding) {
    Guard(table, "string_set_cstring", 0, [&](Module &m) {
      if (text == nullptr) throw HostError("null text");
      if (count < -1) throw HostError("negative length " + std::to_string(count));
      if (encoding != 0) throw HostError("unknown encoding " + std::to_string(encoding));
      // -1 means a NUL-terminated text; any other count is taken as bytes, so "abcdef" with 3
      // stores "abc".
      const size_t length = count == -1 ? std::strlen(text) : static_cast<size_t>(count);
      m.OwnString(s)->text.assign(text, length);
      return 0;
    });
  }

  static void ORV_CALL StringDestroy(const OrvHostTable *table, OrvString *s) {
    Guard(table, "string_destroy", 0, [&](Module &m) {
      if (s == nullptr) return 0;
      std::lock_guard<std::mutex> lock(m.mutex_);
      if (m.strings_.erase(s) == 0) throw HostError("not a string of this host");
      delete s;
      return 0;
    });
  }

  static void *ORV_CALL MemAlloc(const OrvHostTable *table, uintptr_t size, const char *file,
                                 int32_t line) {
    return Guard(table, "mem_alloc", static_cast<void *>(nullptr), [&](Module &m) -> void * {
      if (m.fail_allocations_.load()) return nullptr;
      // malloc(0) may return null, which would look like a failure, so at least one byte is
      // requested. The record keeps the size asked for, 0 included.
      void *memory = std::malloc(size > 0 ? size : 1);
      if (memory == nullptr) return nullptr;
      std::lock_guard<std::mutex> lock(m.mutex_);
      m.allocations_[memory] = Module::Allocation{size, file != nullptr ? file : "?", line};
      return memory;
    });
  }

  static void ORV_CALL MemFree(const OrvHostTable *table, void *memory) {
    Guard(table, "mem_free", 0, [&](Module &m) {
      if (memory == nullptr) return 0;
      std::lock_guard<std::mutex> lock(m.mutex_);
      // The entry goes before the memory does: once freed, the address may be given to another
      // mem_alloc, whose new entry must not be the one erased.
      if (m.allocations_.erase(memory) == 0) throw HostError("not memory of this host");
      std::free(memory);
      return 0;
    });
  }
};

Module::Module(std::string folder, std::string path, std::unique_ptr<DynamicLibrary> library,
               OrvMainFn main, HostOptions options)
    : folder_(std::move(folder)), path_(std::move(path)), library_(std::move(library)),
      main_(main), options_(std::move(options)) {
  OrvHostTable &t = context_.table;
  t = OrvHostTable{};
  t.version = options_.version;
  t.size = sizeof(OrvHostTable);
  t.resource_load = HostCallbacks::ResourceLoad;
  t.resource_free = HostCallbacks::ResourceFree;
  t.resource_string = HostCallbacks::ResourceString;
  t.register_description = HostCallbacks::RegisterDescription;
  t.register_plugin = HostCallbacks::RegisterPlugin;
  t.node_container = HostCallbacks::NodeContainer;
  t.container_get_real = HostCallbacks::GetReal;
  t.container_set_real = HostCallbacks::SetReal;
  t.container_get_bool = HostCallbacks::GetBool;
  t.container_set_bool = HostCallbacks::SetBool;
  t.string_create = HostCallbacks::StringCreate;
  t.string_copy = HostCallbacks::StringCopy;
  t.string_length = HostCallbacks::StringLength;
  t.string_set_cstring = HostCallbacks::StringSetCString;
  t.string_destroy = HostCallbacks::StringDestroy;
  t.mem_alloc = HostCallbacks::MemAlloc;
  t.mem_free = HostCallbacks::MemFree;
  // Module::Of follows this pointer back, so the Module must stay at its address as long as the
  // plug-in can call.
  context_.module = this;
}

std::unique_ptr<Module> Module::Load(const std::string &folder, HostOptions options) {
  const std::string path = FindModule(folder, options.module);
  std::string error;
  std::unique_ptr<DynamicLibrary> library = DynamicLibrary::Open(path, error);
  if (!library) throw HostError(path + " cannot be loaded: " + error);
  void *main = library->Symbol(ORV_MAIN_SYMBOL);
  if (main == nullptr) throw HostError(path + " does not export " ORV_MAIN_SYMBOL);
  {
    std::lock_guard<std::mutex> lock(loads_mutex);
    // insert reports false when the identity is there already. The claim comes after the checks on
    // the file, so a file refused by them leaves no claim behind; Shutdown lifts it.
    if (!live_loads.insert(library->Identity()).second)
      throw HostError(path + " is loaded already in this process; a module is driven by one host at a time");
  }
  OrvMainFn fn = reinterpret_cast<OrvMainFn>(main);
  return std::unique_ptr<Module>(
      new Module(folder, path, std::move(library), fn, std::move(options)));
}

// Covers a Module dropped without Shutdown, such as one whose StartOrThrow threw; after an
// explicit Shutdown the call returns at once.
Module::~Module() { Shutdown(); }

// The module hands back the table pointer it was given, and the cast takes it for the Context
// around it. That holds only while table is the first member of Context and the module passes the
// host's own table, not a copy.
Module &Module::Of(const OrvHostTable *table) {
  return *reinterpret_cast<const Context *>(table)->module;
}

void Module::Diagnose(const std::string &message) {
  std::lock_guard<std::mutex> lock(mutex_);
  diagnostics_.push_back(message);
}

std::vector<std::string> Module::diagnostics() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return diagnostics_;
}

// Gives a copy, so the caller can use the text after the lock is gone. Known strings are the
// host's empty one, those from string_create and those inside a live resource; any other pointer
// throws before it is read.
std::string Module::StringText(const OrvString *s) const {
  if (s == nullptr) throw HostError("null string");
  std::lock_guard<std::mutex> lock(mutex_);
  if (s != &empty_string_ && strings_.count(const_cast<OrvString *>(s)) == 0) {
    bool in_resource = false;
    for (const OrvResource *resource : resources_)
      for (const auto &entry : resource->strings) in_resource |= &entry.second == s;
    if (!in_resource) throw HostError("not a string of this host");
  }
  return s->text;
}

// Used for writing: the empty string and resource strings are refused, so the module changes only
// strings it created.
OrvString *Module::OwnString(OrvString *s) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (s == nullptr || strings_.count(s) == 0) throw HostError("not a string made by string_create");
  return s;
}

int32_t Module::Main(int32_t action, void *arg1, void *arg2, void *arg3) {
  // After Shutdown main_ points into an unloaded library, so it must not be called.
  if (library_ == nullptr) throw HostError(path_ + " is unloaded");
  return main_(action, arg1, arg2, arg3);
}

int32_t Module::SystemInit() {
  const int32_t answer = Main(ORV_ACTION_SYSTEM_INIT, &context_.table, nullptr,
                              const_cast<char *>(path_.c_str()));
  // Only an accepted init is counted, as one that needs an End later.
  if (answer == 1) ++open_inits_;
  return answer;
}

int32_t Module::Message(int32_t id, void *data) {
  // Through uint32_t the id is zero-extended: on a 64-bit host -1 travels as 0xFFFFFFFF and not as
  // 64 one bits.
  return Main(ORV_ACTION_MESSAGE,
              reinterpret_cast<void *>(static_cast<uintptr_t>(static_cast<uint32_t>(id))), data);
}

int32_t Module::Start() { return Main(ORV_ACTION_START); }

int32_t Module::End() {
  const int32_t answer = Main(ORV_ACTION_END);
  // The count drops whatever the module answers, so Shutdown's loop comes to an end. After two
  // inits the first End leaves 1 and keeps the shaders, the second reaches 0 and clears them; with
  // none open, nothing changes here.
  if (open_inits_ > 0 && --open_inits_ == 0) {
    // The module has ended: what it registered ends with it.
    shaders_.clear();
    descriptions_.clear();
  }
  return answer;
}

// Sends init and end through their own methods, so that open_inits_ stays right for raw actions
// too; message_id matters only for ORV_ACTION_MESSAGE.
int32_t Module::Send(int32_t action, int32_t message_id) {
  switch (action) {
  case ORV_ACTION_SYSTEM_INIT: return SystemInit();
  case ORV_ACTION_MESSAGE: return Message(message_id);
  case ORV_ACTION_END: return End();
  default: return Main(action);
  }
}

// All three steps are sent even after a refusal, so the caller sees each answer.
StartupAnswers Module::Startup() {
  StartupAnswers answers;
  answers.system_init = SystemInit();
  answers.load_resource = Message(ORV_MSG_LOAD_RESOURCE);
  answers.start = Start();
  return answers;
}

void Module::StartOrThrow() {
  const StartupAnswers answers = Startup();
  const std::vector<std::string> found = diagnostics();
  const std::string why = found.empty() ? std::string() : ": " + found.front();
  if (answers.system_init != 1)
    throw HostError(path_ + " refused system init (answer " + std::to_string(answers.system_init) +
                    ", host version " + std::to_string(options_.version) + ")");
  if (answers.load_resource != 1)
    throw HostError(path_ + " could not load its resource" + why);
  if (answers.start != 1) throw HostError(path_ + " failed to start" + why);
}

// The pointer leads into shaders_ and is good only until a shader is added or End clears the list.
const RegisteredShader *Module::FindShader(int32_t id) const {
  for (const RegisteredShader &shader : shaders_)
    if (shader.id == id) return &shader;
  return nullptr;
}

size_t Module::live_allocations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return allocations_.size();
}

size_t Module::live_strings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return strings_.size();
}

size_t Module::live_resources() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resources_.size();
}

// A running total, not the number alive: loads minus frees equals live_resources until
// ReleaseLeftOver empties the set.
size_t Module::resource_loads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resource_loads_;
}

size_t Module::resource_frees() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resource_frees_;
}

size_t Module::string_creations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return string_creations_;
}

std::vector<std::string> Module::LeftOver() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines;
  for (const auto &[memory, allocation] : allocations_)
    lines.push_back(std::to_string(allocation.size) + " bytes allocated at " + allocation.file +
                    ":" + std::to_string(allocation.line) + " were not released");
  for (const OrvString *s : strings_)
    lines.push_back("string \"" + s->text + "\" was not destroyed");
  for (const OrvResource *resource : resources_)
    lines.push_back("resource of " + resource->folder + " was not released");
  return lines;
}

void Module::ReleaseLeftOver() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto &entry : allocations_) std::free(entry.first);
  for (OrvString *s : strings_) delete s;
  for (OrvResource *resource : resources_) delete resource;
  allocations_.clear();
  strings_.clear();
  resources_.clear();
}

std::vector<std::string> Module::Shutdown() {
  // A second call, the destructor's included, finds no library and returns an empty list.
  // Otherwise nodes go first, while the module can still be called, and each Dispose has to take
  // its node out of nodes_ for the loop to end. The Ends then balance the open inits.
  if (library_ == nullptr) return {};
  while (!nodes_.empty()) (*nodes_.begin())->Dispose();
  while (open_inits_ > 0) End();
  // Taken after the last End, so the module has had its chance to release everything.
  std::vector<std::string> left = LeftOver();
  {
    std::lock_guard<std::mutex> lock(loads_mutex);
    // Identity needs the library, so the claim is lifted before the reset.
    live_loads.erase(library_->Identity());
  }
  library_.reset();
  // Freed after the unload, once the module's code no longer runs on it.
  ReleaseLeftOver();
  return left;
}

} // namespace orvane
