// The entries of the host's table, one section per group of the contract:
// resources, registration, nodes and containers, text, memory.
#include "runtime/host_table.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "resources/parsed_files.h"
#include "resources/resource_files.h"
#include "runtime/host_error.h"
#include "support/quote.h"
#include "support/utf8.h"

namespace orvane {

namespace {

// The services behind the table an entry is given (HostContext).
HostServices &ServicesOf(const OrvHostTable *table) {
  // Holds only for a table that lies inside a HostContext. An entry given a separate copy of the
  // table would read its services from whatever follows that copy.
  return *reinterpret_cast<const HostContext *>(table)->services;
}

// Why a call may not be served now, or null when it may.
const char *OutOfPlace(const HostServices &services) {
  // The thread is checked first, so a call from another thread is reported as such whatever the
  // state is.
  if (std::this_thread::get_id() != services.main_thread) return " from a thread other than the main thread";
  switch (services.state.load()) {
  case TableState::BeforeInit: return " before the module's system init";
  case TableState::Ended: return " after the module's last end";
  case TableState::Open: break;
  }
  return nullptr;
}

// Runs body on the services of table, counting the call; a call out of
// place, and any fault of body, becomes a diagnostic named after the entry,
// and the entry answers fallback.
template <typename R, typename F> R Serve(const OrvHostTable *table, const char *entry, R fallback, F body) {
  // R is deduced from fallback, which is why entries that answer a pointer cast their nullptr and
  // entries that answer nothing pass 0.
  HostServices &services = ServicesOf(table);
  // fetch_add answers the count before this call, so numbering starts at 0 and the call numbered
  // kRecentCalls overwrites slot 0 again. Refused calls are counted and recorded too.
  const uint64_t call = services.calls.fetch_add(1, std::memory_order_relaxed);
  // Only the pointer is stored, so entry must outlive the call; the callers pass string literals.
  services.recent_entries[call % kRecentCalls].store(entry, std::memory_order_relaxed);
  if (const char *why = OutOfPlace(services)) {
    services.accounting.Diagnose(entry + std::string(why));
    return fallback;
  }
  // No exception may travel on into the module that called the entry, so whatever body throws ends
  // here as a diagnostic.
  try {
    return body(services);
  } catch (const std::exception &error) {
    services.accounting.Diagnose(std::string(entry) + ": " + error.what());
  } catch (...) {
    services.accounting.Diagnose(std::string(entry) + ": failed");
  }
  return fallback;
}

// ------------------------------------------------------------ resources ---

// The plug-in's strings as resources hand them out: made once for each
// version of the files and shared by every resource loaded from them (a
// validator's check loads the same module many times; a table may hold tens
// of thousands of strings).
std::shared_ptr<const ResourceStrings> LoadResourceStrings(const ResourceFolder &folder) {
  static ParsedFiles<ResourceStrings> made;
  const StringTableFiles files = folder.StringFiles();
  return made.Get({files.header, files.table}, [&] {
    ResourceStrings strings;
    // The map yields ids in ascending order, which the binary search in ResourceStrings::Find
    // relies on. Both vectors grow together, so an id and its text share an index.
    for (const auto &[id, text] : ReadPluginStrings(files)) {
      strings.ids.push_back(id);
      strings.texts.push_back(OrvString{text});
    }
    return strings;
  });
}

OrvResource *ORV_CALL ResourceLoad(const OrvHostTable *table, const char *folder) {
  return Serve(table, "resource_load", static_cast<OrvResource *>(nullptr), [&](HostServices &s) {
    if (folder == nullptr) throw HostError("null folder");
    // Owned here until AddResource takes it, so a failed load frees it and books nothing.
    auto resource = std::make_unique<OrvResource>();
    resource->folder = folder;
    try {
      resource->strings = LoadResourceStrings(ResourceFolder(folder, s.options.language));
    } catch (const ResourceError &error) {
      // The folder is the module's text: shown cut, the file within it whole.
      const std::string &file = error.file();
      const size_t length = std::strlen(folder);
      // With folder "/p" and file "/p/res/x", only "/p" goes through ModuleText and "/res/x" is
      // appended as it is. A file that does not begin with the folder goes through ModuleText
      // entirely.
      const std::string shown =
          file.compare(0, length, folder) == 0 ? ModuleText(folder) + file.substr(length) : ModuleText(file);
      throw HostError(shown + (error.line() > 0 ? ":" + std::to_string(error.line()) : "") + ": " +
                      error.message());
    }
    return s.accounting.AddResource(std::move(resource));
  });
}

void ORV_CALL ResourceFree(const OrvHostTable *table, OrvResource *resource) {
  Serve(table, "resource_free", 0, [&](HostServices &s) {
    // Null is accepted without a diagnostic, as free accepts it.
    if (resource != nullptr) s.accounting.FreeResource(resource);
    return 0;
  });
}

const OrvString *ORV_CALL ResourceString(const OrvHostTable *table, const OrvResource *resource, int32_t id) {
  // Fetched outside Serve because it is the fallback: a refused or faulty call still answers a
  // string handle, never null. EmptyString only takes an address, so it needs no lock.
  const OrvString *empty = ServicesOf(table).accounting.EmptyString();
  return Serve(table, "resource_string", empty,
               [&](HostServices &s) { return s.accounting.ResourceString(resource, id); });
}

// --------------------------------------------------------- registration ---

int32_t ORV_CALL RegisterDescription(const OrvHostTable *table, int32_t id, const OrvString *name,
                                     const OrvResource *) {
  return Serve(table, "register_description", 0, [&](HostServices &s) {
    const std::string text = s.accounting.Text(name);
    // The description is read from s.folder, whichever resource the module passes. A failure to
    // read it throws before the registry is touched, and the entry answers 0.
    s.registry.AddDescription(id, ResourceFolder(s.folder, s.options.language).LoadDescription(text));
    return 1;
  });
}

int32_t ORV_CALL RegisterPlugin(const OrvHostTable *table, int32_t type, const void *record) {
  return Serve(table, "register_plugin", 0, [&](HostServices &s) {
    if (type != ORV_PLUGIN_SHADER) throw HostError("unknown plug-in type " + std::to_string(type));
    if (record == nullptr) throw HostError("null record");
    int32_t size = 0;
    // The record begins with its own size. Only that much is read until the size shows that a
    // whole OrvShaderPlugin is there; memcpy also spares the record any alignment demand.
    std::memcpy(&size, record, sizeof size);
    if (size < static_cast<int32_t>(sizeof(OrvShaderPlugin)))
      throw HostError("shader record of " + std::to_string(size) + " bytes is too small");
    RegisteredShader shader;
    // A larger record is accepted and the bytes past the known fields are ignored. The copy lets
    // the module drop its record after the call, though the pointers within it still lead into the
    // module.
    std::memcpy(&shader.record, record, sizeof shader.record);
    const OrvShaderPlugin &r = shader.record;
    if (!r.alloc || !r.destructor || !r.init || !r.init_render || !r.free_render || !r.output)
      throw HostError("shader record lacks an entry point");
    // Tested before register_answer, so a repeated id is counted and reported even when the host
    // is set to answer 0.
    if (s.registry.Find(r.id) != nullptr) {
      ++s.repeated_registrations;
      throw HostError("plug-in id " + std::to_string(r.id) + " is registered already");
    }
    // A refusal by option, not a fault: nothing is registered and no diagnostic is written. The
    // name and description handles have not been looked at by then.
    if (s.options.register_answer == 0) return 0;
    shader.id = r.id;
    // Text throws for a null or foreign handle. Both texts are read before AddShader, so such a
    // record leaves the registry as it was.
    shader.name = s.accounting.Text(r.name);
    shader.info = r.info;
    shader.description_name = s.accounting.Text(r.description);
    s.registry.AddShader(std::move(shader));
    return s.options.register_answer;
  });
}

// -------------------------------------------------- nodes and containers ---

// Node and container handles are looked up among the live nodes before use:
// a module's stale or garbage handle is a fault, never a dereference.
OrvContainer *ORV_CALL NodeContainer(const OrvHostTable *table, OrvNode *node) {
  return Serve(table, "node_container", static_cast<OrvContainer *>(nullptr), [&](HostServices &s) {
    if (node == nullptr) throw HostError("null node");
    if (!s.nodes.HoldsNode(node)) throw HostError("not a node of this host");
    // Null for a node without a container, and then no diagnostic is written.
    return node->container;
  });
}

const OrvContainer &LiveContainer(const HostServices &s, const OrvContainer *container) {
  if (container == nullptr) throw HostError("null container");
  // The lookup needs only the address, so the reference is formed once the container is known to
  // be live.
  if (!s.nodes.HoldsContainer(container)) throw HostError("not a container of this host");
  return *container;
}

template <typename T> T Get(const HostServices &s, const OrvContainer *container, int32_t id, T preset) {
  return ContainerGet<T>(LiveContainer(s, container), id, preset);
}

template <typename T> void Set(const HostServices &s, OrvContainer *container, int32_t id, T value) {
  // Called for its checks alone: it throws before the pointer is used below.
  LiveContainer(s, container);
  // Replaces the type along with the value. After SetReal and then SetBool on id 3 the container
  // holds an int32_t there, so GetReal on 3 answers its preset.
  container->values[id] = value;
}

float ORV_CALL GetReal(const OrvHostTable *table, const OrvContainer *container, int32_t id, float preset) {
  // The preset serves twice: for an id that holds no float, and as the fallback when the call is
  // refused or the handle is bad.
  return Serve(table, "container_get_real", preset,
               [&](HostServices &s) { return Get<float>(s, container, id, preset); });
}

void ORV_CALL SetReal(const OrvHostTable *table, OrvContainer *container, int32_t id, float value) {
  Serve(table, "container_set_real", 0, [&](HostServices &s) {
    Set<float>(s, container, id, value);
    return 0;
  });
}

int32_t ORV_CALL GetBool(const OrvHostTable *table, const OrvContainer *container, int32_t id,
                         int32_t preset) {
  return Serve(table, "container_get_bool", preset,
               [&](HostServices &s) { return Get<int32_t>(s, container, id, preset); });
}

void ORV_CALL SetBool(const OrvHostTable *table, OrvContainer *container, int32_t id, int32_t value) {
  Serve(table, "container_set_bool", 0, [&](HostServices &s) {
    Set<int32_t>(s, container, id, value);
    return 0;
  });
}

// ----------------------------------------------------------------- text ---

OrvString *ORV_CALL StringCreate(const OrvHostTable *table) {
  return Serve(table, "string_create", static_cast<OrvString *>(nullptr),
               [&](HostServices &s) { return s.accounting.NewString(); });
}

void ORV_CALL StringCopy(const OrvHostTable *table, OrvString *dst, const OrvString *src) {
  Serve(table, "string_copy", 0, [&](HostServices &s) {
    // The source is copied out before the destination is touched, so copying a string onto itself
    // works and a bad source leaves the destination unchanged.
    const std::string text = s.accounting.Text(src);
    // Own is stricter than Text: the source may be a resource string or the empty string, the
    // destination must come from string_create.
    s.accounting.Own(dst)->text = text;
    return 0;
  });
}

int32_t ORV_CALL StringLength(const OrvHostTable *table, const OrvString *string) {
  // A bad handle answers 0, as an empty string would; the diagnostic tells them apart.
  return Serve(table, "string_length", 0,
               [&](HostServices &s) { return CharacterCount(s.accounting.Text(string)); });
}

void ORV_CALL StringSetCString(const OrvHostTable *table, OrvString *string, const char *text, int32_t count,
                               int32_t encoding) {
  Serve(table, "string_set_cstring", 0, [&](HostServices &s) {
    if (text == nullptr) throw HostError("null text");
    if (count < -1) throw HostError("negative length " + std::to_string(count));
    if (encoding != 0) throw HostError("unknown encoding " + std::to_string(encoding));
    // A count of -1 means the text ends at its first zero byte; any other count is in bytes and is
    // taken as given, zero bytes included. From "abcdef", 3 takes "abc" and -1 takes all six.
    const size_t length = count == -1 ? std::strlen(text) : static_cast<size_t>(count);
    s.accounting.Own(string)->text.assign(text, length);
    return 0;
  });
}

void ORV_CALL StringDestroy(const OrvHostTable *table, OrvString *string) {
  Serve(table, "string_destroy", 0, [&](HostServices &s) {
    // Destroying null does nothing; any other handle must still be in the books, so destroying a
    // string twice is reported.
    if (string != nullptr) s.accounting.DestroyString(string);
    return 0;
  });
}

// --------------------------------------------------------------- memory ---

void *ORV_CALL MemAlloc(const OrvHostTable *table, uintptr_t size, const char *file, int32_t line) {
  return Serve(table, "mem_alloc", static_cast<void *>(nullptr),
               [&](HostServices &s) { return s.accounting.Allocate(size, file, line); });
}

void ORV_CALL MemFree(const OrvHostTable *table, void *memory) {
  Serve(table, "mem_free", 0, [&](HostServices &s) {
    if (memory != nullptr) s.accounting.Release(memory);
    return 0;
  });
}

} // namespace

// The table's address is the context's: every entry finds its services from it.
static_assert(offsetof(HostContext, table) == 0, "the table comes first in its context");

void InitHostTable(HostContext &context, HostServices &services) {
  OrvHostTable &t = context.table;
  // Clears the table first, so a field not set below is zero or null.
  t = OrvHostTable{};
  t.version = services.options.version;
  t.size = sizeof(OrvHostTable);
  t.resource_load = ResourceLoad;
  t.resource_free = ResourceFree;
  t.resource_string = ResourceString;
  t.register_description = RegisterDescription;
  t.register_plugin = RegisterPlugin;
  t.node_container = NodeContainer;
  t.container_get_real = GetReal;
  t.container_set_real = SetReal;
  t.container_get_bool = GetBool;
  t.container_set_bool = SetBool;
  t.string_create = StringCreate;
  t.string_copy = StringCopy;
  t.string_length = StringLength;
  t.string_set_cstring = StringSetCString;
  t.string_destroy = StringDestroy;
  t.mem_alloc = MemAlloc;
  t.mem_free = MemFree;
  // The services are borrowed and must outlive the use of the table. Each entry goes through this
  // pointer first, so the table can be handed out only once it is set.
  context.services = &services;
}

} // namespace orvane
