#include "runtime/module.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "loader/module_kind.h"
#include "support/file_path.h"
#include "support/joined_path.h"
#include "support/shell_words.h"

namespace orvane {

namespace {

// The host that loads a module of kind, as an error advises it.
const char *HostThatLoads(const ModuleKind &kind) {
  // The format decides alone for ELF and Mach-O; the processor matters only for PE modules.
  switch (kind.format) {
  case ModuleFormat::Elf: return "orvane-host on Linux";
  case ModuleFormat::MachO: return "orvane-host on Linux, which maps it";
  case ModuleFormat::Pe: break;
  }
  switch (kind.processor) {
  case Processor::X86_64: return "the x86-64 orvane-host.exe (on Windows or under Wine)";
  case Processor::X86: return "the x86 orvane-host.exe (on Windows or under Wine)";
  case Processor::Other: break;
  }
  return "no orvane-host";
}

// The modules in folder, of any platform, as the end of an error: "; it
// holds orvane.cdl64 (Windows x86-64), orvane.dylib (macOS x86-64, which
// --module orvane.dylib loads)", or "" when it holds none.
std::string ModulesIn(const std::string &folder, const ModuleOptionNames &options) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(FilePath(folder), error))
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string others;
  for (const std::string &name : names) {
    const std::optional<ModuleKind> kind = KindOfModule(JoinedPath(folder, name));
    if (!kind) continue;
    const std::string load = kind->loads_here ? ShellCommand().AddOption(options.module, name).Text() : "";
    others += (others.empty() ? "; it holds " : ", ") + name + " (" + kind->platform +
              (load.empty() ? "" : ", which " + load + " loads") + ")";
  }
  return others;
}

// The module called name in folder, or the one module of this platform there.
std::string FindModule(const std::string &folder, const std::string &name, const ModuleOptionNames &options) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(FilePath(folder), error)) {
    // A module named where its folder belongs: the folder and the name.
    if (fs::is_regular_file(FilePath(folder), error)) {
      const fs::path file = FilePath(folder);
      throw HostError("plug-in folder " + folder + " is a file: " + GiveFolderAndName(file, options));
    }
    // A path the system cannot follow (a name too long for it, a loop of
    // links, a folder on the way it may not search) may well name a folder:
    // the error says why it cannot be reached, not that nothing is there.
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
      throw HostError("plug-in folder " + folder + " cannot be reached: " + error.message());
    throw HostError("plug-in folder " + folder + " does not exist or is not a folder");
  }
  if (!name.empty()) {
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
      const fs::path file = FilePath(name);
      const bool split = file.has_parent_path() && file.has_filename() && file.filename() != "..";
      throw HostError("module name '" + name + "' is not a file name" +
                      (split ? "; " + GiveFolderAndName(file, options) : std::string()));
    }
    const std::string path = JoinedPath(folder, name);
    if (!fs::is_regular_file(FilePath(path), error))
      throw HostError("no module " + name + " in plug-in folder " + folder + ModulesIn(folder, options));
    return path;
  }
  const std::string extension = DynamicLibrary::ModuleExtension();
  std::vector<std::string> found;
  for (const fs::directory_entry &entry : fs::directory_iterator(FilePath(folder), error))
    if (entry.path().extension() == extension && entry.is_regular_file(error))
      found.push_back(entry.path().filename().string());
  if (error) throw HostError("plug-in folder " + folder + " cannot be read: " + error.message());
  if (found.empty())
    throw HostError("no module (*" + extension + ") in plug-in folder " + folder +
                    ModulesIn(folder, options));
  if (found.size() > 1) {
    std::string names;
    for (const std::string &found_name : found) names += (names.empty() ? "" : ", ") + found_name;
    throw HostError("plug-in folder " + folder + " holds several modules: " + names);
  }
  return JoinedPath(folder, found.front());
}

// The loads alive in this process. A module keeps its state in its own
// globals, once per process, so two hosts must not drive one load at once.
std::mutex loads_mutex;
// Holds library identities, guarded by loads_mutex. Shutdown removes its entry, but
// ShutdownAndKeep leaves it, so a kept module cannot be loaded again in the same process.
std::set<const void *> live_loads;

} // namespace

std::string GiveFolderAndName(const std::filesystem::path &file, const ModuleOptionNames &options) {
  ShellCommand words;
  words.AddOption(options.folder, file.parent_path().string())
      .AddOption(options.module, file.filename().string());
  const std::string text = words.Text();
  return text.empty()
             ? std::string("give its folder to ") + options.folder + " and its file name to " + options.module
             : "give " + text;
}

Module::Module(std::string folder, std::string path, std::unique_ptr<DynamicLibrary> library, OrvMainFn main,
               HostOptions options)
    : path_(std::move(path)), library_(std::move(library)), main_(main) {
  // The options must be in place before InitHostTable, which copies the version from them. The
  // thread that constructs the Module becomes the only one whose table calls are served.
  services_.options = std::move(options);
  services_.folder = std::move(folder);
  services_.main_thread = std::this_thread::get_id();
  InitHostTable(context_, services_);
}

std::string Module::Locate(const std::string &folder, const std::string &name,
                           const ModuleOptionNames &options) {
  return FindModule(folder, name, options);
}

void Module::RequireThisPlatform(const std::string &path) {
  // A module of another platform is named as one, with the host that loads it.
  const std::optional<ModuleKind> kind = KindOfModule(path);
  // A file whose kind is not recognised passes here and is left for the library loader to accept
  // or refuse.
  if (kind && !kind->loads_here)
    throw HostError(path + " is a " + kind->platform + " module: load it with " + HostThatLoads(*kind));
}

std::unique_ptr<Module> Module::Load(const std::string &folder, HostOptions options) {
  const std::string path = FindModule(folder, options.module, ModuleOptionNames{});
  std::string error;
  // Done before opening, so a foreign module gets advice on the right host instead of the system
  // loader's error.
  RequireThisPlatform(path);
  std::unique_ptr<DynamicLibrary> library = DynamicLibrary::Open(path, error);
  if (!library) throw HostError(path + " cannot be loaded: " + error);
  void *main = library->Symbol(ORV_MAIN_SYMBOL);
  if (main == nullptr) throw HostError(path + " does not export " ORV_MAIN_SYMBOL);
  {
    std::lock_guard<std::mutex> lock(loads_mutex);
    // The identity is known only once the library is open, so the claim comes after it. When it is
    // taken already, the exception lets go of this second opening and leaves the first host's
    // entry in place.
    if (!live_loads.insert(library->Identity()).second)
      throw HostError(path + " is loaded already in this process; a module is driven by one host at a time");
  }
  OrvMainFn fn = reinterpret_cast<OrvMainFn>(main);
  // The constructor is private, which rules out make_unique.
  return std::unique_ptr<Module>(new Module(folder, path, std::move(library), fn, std::move(options)));
}

Module::~Module() { Shutdown(); }

int32_t Module::Main(int32_t action, void *arg1, void *arg2, void *arg3) {
  if (library_ == nullptr) throw HostError(path_ + " is unloaded");
  if (action == ORV_ACTION_SYSTEM_INIT) {
    // Kept for a first system init that is refused: the table opens for the call, then returns to
    // BeforeInit, or to Ended when the module had run before. A refusal while another init is open
    // changes neither the count nor the state.
    const TableState before = services_.state.load();
    // The module may call the table while it answers its first system init.
    if (open_inits_ == 0) services_.state = TableState::Open;
    const int32_t answer = main_(action, arg1, arg2, arg3);
    if (answer == ORV_ANSWER_OK)
      ++open_inits_;
    else if (open_inits_ == 0)
      services_.state = before;
    return answer;
  }
  // The state changes only after the module returns, so it can still free things during its last
  // end. After two accepted inits, the first end takes the count from 2 to 1 and the table stays
  // open; the second reaches 0 and closes it. The answer to an end does not affect the count.
  const int32_t answer = main_(action, arg1, arg2, arg3);
  // The module has ended: what it registered ends with it, and so does its
  // use of the table.
  if (action == ORV_ACTION_END && open_inits_ > 0 && --open_inits_ == 0) {
    services_.registry.Clear();
    services_.state = TableState::Ended;
  }
  return answer;
}

int32_t Module::SystemInit() {
  return Main(ORV_ACTION_SYSTEM_INIT, &context_.table, nullptr, const_cast<char *>(path_.c_str()));
}

int32_t Module::Message(int32_t id, void *data) {
  // Going through uint32_t prevents sign extension: an id of -1 arrives as 0xFFFFFFFF, not as a
  // pointer with all 64 bits set.
  return Main(ORV_ACTION_MESSAGE, reinterpret_cast<void *>(static_cast<uintptr_t>(static_cast<uint32_t>(id))),
              data);
}

int32_t Module::Start() { return Main(ORV_ACTION_START); }

int32_t Module::End() { return Main(ORV_ACTION_END); }

int32_t Module::Send(int32_t action, int32_t message_id) {
  switch (action) {
  case ORV_ACTION_SYSTEM_INIT: return SystemInit();
  case ORV_ACTION_MESSAGE: return Message(message_id);
  case ORV_ACTION_END: return End();
  default: return Main(action);
  }
}

// All three steps are sent whatever the earlier ones answered; judging the answers is left to the
// caller.
StartupAnswers Module::Startup() {
  StartupAnswers answers;
  answers.system_init = SystemInit();
  answers.load_resource = Message(ORV_MSG_LOAD_RESOURCE);
  answers.start = Start();
  return answers;
}

void Module::StartOrThrow() {
  const StartupAnswers answers = Startup();
  // The first diagnostic is quoted as the reason, since later faults often follow from it. The
  // answers are tested in sending order, so the error names the earliest step that failed.
  const std::vector<std::string> found = services_.accounting.diagnostics();
  const std::string why = found.empty() ? std::string() : ": " + found.front();
  if (answers.system_init != ORV_ANSWER_OK)
    throw HostError(path_ + " refused system init (answer " + std::to_string(answers.system_init) +
                    ", host version " + std::to_string(services_.options.version) + ")");
  if (answers.load_resource != ORV_ANSWER_OK) throw HostError(path_ + " could not load its resource" + why);
  if (answers.start != ORV_ANSWER_OK) throw HostError(path_ + " failed to start" + why);
}

std::shared_ptr<ShaderNode> Module::NewNode(int32_t id, bool with_container) {
  const RegisteredShader *shader = FindShader(id);
  if (shader == nullptr) throw HostError(path_ + " registered no shader with id " + std::to_string(id));
  auto node = std::make_shared<ShaderNode>(*shader, with_container);
  // Must come before Initialise: the module's init may pass its node or container back to the
  // table, which refuses handles not in this list.
  services_.nodes.Add(node);
  node->Initialise();
  return node;
}

std::string Module::EntriesCalledSince(uint64_t calls_before) const {
  const uint64_t calls = host_calls();
  const uint64_t first = calls - calls_before > kRecentCalls ? calls - kRecentCalls : calls_before;
  std::vector<std::string> named;
  for (uint64_t call = first; call < calls; ++call) {
    // A call on another thread may not have named its entry yet.
    const char *entry = services_.recent_entries[call % kRecentCalls].load(std::memory_order_relaxed);
    const std::string name = entry != nullptr ? entry : "an entry not named yet";
    if (std::find(named.begin(), named.end(), name) == named.end()) named.push_back(name);
  }
  std::string text;
  for (const std::string &name : named) text += (text.empty() ? "" : ", ") + name;
  return text;
}

const RegisteredShader &Module::FirstShader() const {
  // Also thrown after the last end, which clears the registry.
  if (shaders().empty()) throw HostError(path_ + " registered no shader (is its display name empty?)");
  return shaders().front();
}

std::vector<std::string> Module::EndAll() {
  // Nodes go first because their destructors are module code that may need the table, which closes
  // with the last end. Leftovers are listed last, once the module has had every chance to release
  // them.
  services_.nodes.DisposeAll();
  while (open_inits_ > 0) End();
  return services_.accounting.LeftOver();
}

std::vector<std::string> Module::ShutdownAndKeep() {
  if (library_ == nullptr || kept_) return {};
  kept_ = true;
  return EndAll();
}

std::vector<std::string> Module::Shutdown() {
  if (library_ == nullptr || kept_) return {};
  std::vector<std::string> left = EndAll();
  {
    std::lock_guard<std::mutex> lock(loads_mutex);
    // The identity has to be read while the library is still held. The host's leftover memory is
    // released only after the library is gone, so code the module runs while unloading does not
    // find it freed.
    live_loads.erase(library_->Identity());
  }
  library_.reset();
  services_.accounting.ReleaseLeftOver();
  return left;
}

} // namespace orvane
