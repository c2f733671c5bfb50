// The Fresnel shader: a grey, the unpolarised reflectance of a smooth
// dielectric for the angle between the ray and the shading normal turned
// toward the viewer, or one minus it.
#include "orvane.h"

#include "Xfresnel.h"
#include "c4d_symbols.h"
#include "fresnel.h"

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

// Whether every component of both vectors is finite: x·0 is NaN exactly
// when x is infinite or NaN, and a NaN anywhere makes the sum NaN.
static inline bool AllFinite(const LVector &a, const LVector &b) {
  const LReal zeros = ((a.x * 0.0 + a.y * 0.0) + (a.z * 0.0 + b.x * 0.0)) + (b.y * 0.0 + b.z * 0.0);
  return zeros == 0.0;
}

static LReal ClampUnit(LReal x) {
  if (x < 0.0) return 0.0;
  if (x > 1.0) return 1.0;
  return x;
}

Vector FresnelData::Output(PluginShader *, ChannelData *cd) {
  const VolumeData *vd = cd->vd;
  // No surface, or nothing to compute a grey from: black.
  if (vd == nullptr || vd->ray == nullptr) return Grey(0.0f);
  if (!AllFinite(vd->bumpn, vd->ray->v) || ior_squared != ior_squared) return Grey(0.0f);
  // An index so large that its square overflowed: a perfect mirror.
  const LReal reflectance =
      IsFinite(ior_squared) ? SampleReflectance(vd->bumpn, vd->ray->v, ior_squared) : 1.0;
  const LReal grey = invert ? 1.0 - reflectance : reflectance;
  // Rounding near grazing incidence can leave the grey a hair outside [0, 1].
  return Grey(static_cast<Real>(ClampUnit(grey)));
}

LONG RegisterFresnel() {
  const String name = GeLoadString(IDS_FRESNEL);
  if (name.GetLength() == 0) return 1;
  const String description("Xfresnel");
  return RegisterShaderPlugin(ID_FRESNELSHADER, name, 0, FresnelData::Alloc, description, 0, nullptr);
}
