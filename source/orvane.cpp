// The Fresnel shader: a grey, the unpolarised reflectance of a smooth
// dielectric for the angle between the ray and the shading normal turned
// toward the viewer, or one minus it.
#include "orvane.h"

#include "Xfresnel.h"
#include "c4d_symbols.h"
#include "sample_reflectance.h"
#include "uncommon_reflectance.h"

Bool FresnelData::Init(GeListNode *node) {
  BaseContainer *data = node->GetDataInstance();
  if (data == nullptr) return FALSE;
  data->SetReal(FRESNEL_IOR, DEFAULT_IOR);
  data->SetBool(FRESNEL_INVERT, FALSE);
  return TRUE;
}

LONG FresnelData::InitRender(PluginShader *sh, InitRenderStruct *) {
  const BaseContainer *data = sh->GetDataInstance();
  if (data == nullptr) return 0;
  const Real ior = data->GetReal(FRESNEL_IOR, DEFAULT_IOR);
  // The square is formed in single precision, then widened.
  const Real square = ior * ior;
  ior_squared = static_cast<LReal>(square);
  invert = data->GetBool(FRESNEL_INVERT, FALSE);
  return 0;
}

void FresnelData::FreeRender(PluginShader *) {}

// x clamped into [0, 1], as the max and min instructions take it: a grey is
// never NaN or -0 here, where the two forms would differ.
static LReal ClampUnit(LReal x) {
  const LReal at_least_zero = x > 0.0 ? x : 0.0;
  return at_least_zero < 1.0 ? at_least_zero : 1.0;
}

Vector FresnelData::Output(PluginShader *, ChannelData *cd) {
  const VolumeData *vd = cd->vd;
  // No surface, or nothing to compute a grey from: black.
  if (vd == nullptr || vd->ray == nullptr) return Grey(0.0f);
  const LVector &normal = vd->bumpn, &direction = vd->ray->v;
  const LReal nn = Dot(normal, normal), dd = Dot(direction, direction);
  LReal reflectance;
  if (IsCommonSample(nn, dd, ior_squared)) {
    reflectance = SampleReflectanceFast(normal, nn, direction, dd, ior_squared);
  } else {
    if (!HasReflectance(normal, direction, ior_squared)) return Grey(0.0f);
    reflectance = UncommonReflectance(normal, direction, ior_squared);
  }
  const LReal grey = invert ? 1.0 - reflectance : reflectance;
  // Rounding near grazing incidence can leave the grey a hair outside [0, 1].
  return Grey(static_cast<Real>(ClampUnit(grey)));
}

LONG RegisterFresnel() {
  const String name = GeLoadString(IDS_FRESNEL);
  // A module whose string table gives no name registers nothing, and that is
  // no failure of the start: the host would refuse a shader without a name,
  // and the module still loads, answers and ends as the contract says.
  if (name.GetLength() == 0) return 1;
  const String description("Xfresnel");
  return RegisterShaderPlugin(ID_FRESNELSHADER, name, 0, FresnelData::Alloc, description, 0, nullptr);
}
