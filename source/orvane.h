// The Fresnel shader's node object: the class the host creates one of for
// every shader node, and the registration that makes the shader known.
#ifndef ORVANE_SOURCE_ORVANE_H
#define ORVANE_SOURCE_ORVANE_H

#include "c4d.h"

// The plug-in id under which the shader is registered.
constexpr LONG ID_FRESNELSHADER = 1022669;

// The index of refraction a new node gets, in single precision.
constexpr Real DEFAULT_IOR = 1.6f;

class FresnelData : public ShaderData {
public:
  static NodeData *Alloc() { return gNew FresnelData; }

  Bool Init(GeListNode *node) override;
  LONG InitRender(PluginShader *sh, InitRenderStruct *irs) override;
  void FreeRender(PluginShader *sh) override;
  Vector Output(PluginShader *sh, ChannelData *cd) override;

private:
  // The render's snapshot of the parameters, written by InitRender only.
  // Before the first InitRender they hold what the defaults would give.
  LReal ior_squared = static_cast<LReal>(DEFAULT_IOR * DEFAULT_IOR);
  Bool invert = FALSE;
};

// Registers the shader with its display name and description, its nodes
// made by allocate: FresnelData's own, or, for a module built on this one,
// a node of its own kind. Nonzero on success, and 1 when there is no display
// name to register it under. It first lets Output run in VEX where the
// processor and the system do.
LONG RegisterFresnel(DataAllocator *allocate = FresnelData::Alloc);

// Lets Output run its VEX copy where the processor and the system run it,
// else its SSE2 copy (the same bits either way). Never while an Output runs.
void ChooseOutputEncoding();

#endif
