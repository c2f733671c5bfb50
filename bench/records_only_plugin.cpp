// A module whose shader does no arithmetic: Output follows the records to
// the ray as the Fresnel shader does (the channel record, its volume data,
// its ray) and returns a grey read from them. What the call path and those
// loads cost, without the reflectance. Registered under the Fresnel shader's
// id and description, so that the host loads it as it loads that one.
#include "c4d.h"
#include "c4d_symbols.h"
#include "orvane.h"
#include "shader_math.h"

namespace {

class RecordsOnlyData : public ShaderData {
public:
  static NodeData *Alloc() { return gNew RecordsOnlyData; }

  Vector Output(PluginShader *, ChannelData *cd) override {
    const VolumeData *vd = cd->vd;
    if (vd == nullptr || vd->ray == nullptr) return Grey(0.0f);
    return Grey(static_cast<Real>(vd->ray->v.x + vd->bumpn.x));
  }
};

} // namespace

Bool PluginStart() {
  const String name = GeLoadString(IDS_FRESNEL);
  return RegisterShaderPlugin(ID_FRESNELSHADER, name, 0, RecordsOnlyData::Alloc, String("Xfresnel"), 0,
                              nullptr)
             ? TRUE
             : FALSE;
}

Bool PluginMessage(LONG id, void *) {
  if (id == C4DMSG_QUERY) return TRUE;
  if (id == C4DMSG_LOAD_RESOURCE) return resource.Init() ? TRUE : FALSE;
  return FALSE;
}

void PluginEnd() {}
