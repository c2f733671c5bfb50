// Registration with the host, and the C entry points through which the host
// reaches the C++ virtual operations of the node objects.
#include "c4d_api.h"

namespace {

// Reverses the cast in Alloc without adjusting the pointer, so the handle has to be exactly the
// address that Alloc returned.
NodeData *AsNodeData(OrvNodeObject *object) { return reinterpret_cast<NodeData *>(object); }

// Registration only takes ShaderData allocators for shader records.
ShaderData *AsShaderData(OrvNodeObject *object) { return static_cast<ShaderData *>(AsNodeData(object)); }

PluginShader *AsShader(OrvNode *node) { return reinterpret_cast<PluginShader *>(node); }

using OpaqueAllocator = void(ORV_CALL *)(void);

// The contract carries the allocator as void(void). It is cast back to its real type before the
// call, since calling through a mismatched function type is undefined. A null from the allocator
// passes through as null.
OrvNodeObject *ORV_CALL Alloc(OpaqueAllocator allocator) {
  DataAllocator *allocate = reinterpret_cast<DataAllocator *>(allocator);
  return reinterpret_cast<OrvNodeObject *>(allocate());
}

void ORV_CALL Destructor(OrvNodeObject *object) { BaseData::Destructor(AsNodeData(object)); }

int32_t ORV_CALL Init(OrvNodeObject *object, OrvNode *node) {
  return AsNodeData(object)->Init(AsShader(node)) ? ORV_INIT_OK : ORV_INIT_NO_CONTAINER;
}

// The virtual method takes a non-const set-up, hence the const_cast; a null irs stays null. Unlike
// Init, the status is passed on untranslated, and here zero means success.
int32_t ORV_CALL InitRender(OrvNodeObject *object, OrvNode *node, const void *irs) {
  InitRenderStruct *setup = const_cast<InitRenderStruct *>(static_cast<const InitRenderStruct *>(irs));
  return AsShaderData(object)->InitRender(AsShader(node), setup);
}

void ORV_CALL FreeRender(OrvNodeObject *object, OrvNode *node) {
  AsShaderData(object)->FreeRender(AsShader(node));
}

// May run on several threads at once for one object, so an Output override must not change shared
// members without synchronisation.
void ORV_CALL Output(OrvNodeObject *object, OrvNode *node, const OrvChannelData *cd, OrvVector *out) {
  *out =
      ContractVector(AsShaderData(object)->Output(AsShader(node), const_cast<ChannelData *>(ApiRecord(cd))));
}

} // namespace

Bool RegisterDescription(LONG id, const String &name) {
  const OrvHostTable *host = ApiHost();
  if (host == nullptr || ApiAccess::Handle(name) == nullptr) return FALSE;
  // The host may answer any nonzero value for success; this reduces it to TRUE or FALSE, whereas
  // GeRegisterPlugin passes the raw answer on.
  return host->register_description(host, id, ApiAccess::Handle(name), ApiAccess::Handle(resource)) ? TRUE
                                                                                                    : FALSE;
}

LONG GeRegisterPlugin(LONG type, const void *record) {
  const OrvHostTable *host = ApiHost();
  if (host == nullptr) return 0;
  return host->register_plugin(host, type, record);
}

OrvShaderPlugin ShaderRecord(LONG id, const String &str, LONG info, DataAllocator *g,
                             const String &description) {
  OrvShaderPlugin record = {};
  record.size = sizeof record;
  record.id = id;
  record.name = ApiAccess::Handle(str);
  record.info = info;
  record.description = ApiAccess::Handle(description);
  record.allocator = reinterpret_cast<OpaqueAllocator>(g);
  record.alloc = Alloc;
  record.destructor = Destructor;
  record.init = Init;
  record.init_render = InitRender;
  record.free_render = FreeRender;
  record.output = Output;
  return record;
}

LONG RegisterShaderPlugin(LONG id, const String &str, LONG info, DataAllocator *g, const String &description,
                          LONG, void *) {
  if (description.GetLength() != 0 && !RegisterDescription(id, description)) return 0;
  // An empty description skips RegisterDescription and its handle check, so both handles are
  // tested here before they go into the record.
  if (ApiAccess::Handle(str) == nullptr || ApiAccess::Handle(description) == nullptr) return 0;
  const OrvShaderPlugin record = ShaderRecord(id, str, info, g, description);
  // Passing a local record is enough because the host copies what it keeps before register_plugin
  // returns.
  return GeRegisterPlugin(ORV_PLUGIN_SHADER, &record);
}
