// Inside the api layer: what only the api layer itself (and tools that stand
// where it stands, the tests' broken modules) may use. A plug-in's own code
// is built without this folder on its include path.
#ifndef ORVANE_API_INTERNAL_C4D_API_H
#define ORVANE_API_INTERNAL_C4D_API_H

#include <stddef.h>

#include "c4d.h"
#include "c4d_host.h"

// The api layer's way to the host handles behind its classes.
struct ApiAccess {
  static OrvString *Handle(String &s) { return s.handle_; }
  static const OrvString *Handle(const String &s) { return s.handle_; }
  static const OrvResource *Handle(const GeResource &r) { return r.handle_; }
  static void Free(GeResource &r) { r.Free(); }
};

// size bytes from the host, recorded against file and line; null when the
// host has none (or the module is not initialised).
void *GeAlloc(VLONG size, const char *file, LONG line);
// Returns a block from GeAlloc; null is ignored.
void GeFree(void *memory);

// The plug-in's folder: the directory of the module's path that the host gave
// at system init. Null before it.
const char *GeGetPluginPath();

// Registers the description called name for plug-in id from the plug-in's own
// resource folder. Nonzero on success.
Bool RegisterDescription(LONG id, const String &name);

// Hands a plug-in record of the given kind to the host; returns the host's
// answer unchanged, nonzero on success.
LONG GeRegisterPlugin(LONG type, const void *record);

// The record through which the host reaches a shader's node objects: the C
// entry points that call their virtual operations. name and description must
// outlive the registration call.
OrvShaderPlugin ShaderRecord(LONG id, const String &str, LONG info, DataAllocator *g,
                             const String &description);

// ------------------------------------------------- the records, both ways ---

// The api layer's records are the contract's records under the api's names:
// the same layout, field by field, so that one is read as the other.
static_assert(sizeof(LVector) == sizeof(OrvLVector) && offsetof(LVector, z) == offsetof(OrvLVector, z),
              "LVector is laid out as OrvLVector");
static_assert(sizeof(Vector) == sizeof(OrvVector) && offsetof(Vector, z) == offsetof(OrvVector, z),
              "Vector is laid out as OrvVector");
static_assert(sizeof(Ray) == sizeof(OrvRay) && offsetof(Ray, v) == offsetof(OrvRay, v),
              "Ray is laid out as OrvRay");
static_assert(sizeof(VolumeData) == sizeof(OrvVolumeData) &&
                  offsetof(VolumeData, bumpn) == offsetof(OrvVolumeData, bumpn) &&
                  offsetof(VolumeData, ray) == offsetof(OrvVolumeData, ray),
              "VolumeData is laid out as OrvVolumeData");
static_assert(sizeof(ChannelData) == sizeof(OrvChannelData) &&
                  offsetof(ChannelData, t) == offsetof(OrvChannelData, t) &&
                  offsetof(ChannelData, vd) == offsetof(OrvChannelData, vd),
              "ChannelData is laid out as OrvChannelData");
static_assert(C4DMSG_QUERY == ORV_MSG_QUERY && C4DMSG_LOAD_RESOURCE == ORV_MSG_LOAD_RESOURCE,
              "the message ids are the contract's");

// The host's sample as the shader reads it.
inline const ChannelData *ApiRecord(const OrvChannelData *cd) {
  return reinterpret_cast<const ChannelData *>(cd);
}
inline OrvVector ContractVector(const Vector &v) { return OrvVector{v.x, v.y, v.z}; }

#endif
