// A module whose shader does no arithmetic: Output follows the records to
// the ray as the Fresnel shader does (the channel record, its volume data,
// its ray) and returns a grey read from them. What the call path and those
// loads cost, without the reflectance. The Fresnel plug-in but for its start
// callback, which registers this node in the Fresnel shader's place, so that
// the host loads it as it loads that one.
#include "c4d.h"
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

Bool PluginStart() { return RegisterFresnel(RecordsOnlyData::Alloc) != 0 ? TRUE : FALSE; }
