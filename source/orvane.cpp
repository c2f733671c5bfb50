// The Fresnel shader: a grey, the unpolarised reflectance of a smooth
// dielectric for the angle between the ray and the shading normal turned
// toward the viewer, or one minus it.
#include "orvane.h"

#include "Xfresnel.h"
#include "c4d_symbols.h"
#include "sample_reflectance.h"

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

// x clamped into [0, 1], as the max and min instructions take it: a grey is
// never NaN or -0 here, where the two forms would differ.
static LReal ClampUnit(LReal x) {
  const LReal at_least_zero = x > 0.0 ? x : 0.0;
  return at_least_zero < 1.0 ? at_least_zero : 1.0;
}

// The reflectance of a sample that the common path does not take: a zero,
// non-finite or extreme vector, or an index that is not finite.
static LReal UncommonReflectance(const LVector &normal, const LVector &direction, LReal ior_squared) {
  // An index so large that its square overflowed: a perfect mirror.
  if (!IsFinite(ior_squared)) return 1.0;
  return SampleReflectance(Rescaled(normal), Rescaled(direction), ior_squared);
}

Vector FresnelData::Output(PluginShader *, ChannelData *cd) {
  const VolumeData *vd = cd->vd;
  // No surface, or nothing to compute a grey from: black.
  if (vd == nullptr || vd->ray == nullptr) return Grey(0.0f);
  const LVector &normal = vd->bumpn, &direction = vd->ray->v;
  const LReal nn = normal * normal, dd = direction * direction;
  LReal reflectance;
  if (InNormalRange(nn) && InNormalRange(dd) && ior_squared <= 0x1.fffffffffffffp+1023) {
    reflectance = SampleReflectanceFast(normal, nn, direction, dd, ior_squared);
  } else {
    if (!AllFinite(normal, direction) || ior_squared != ior_squared) return Grey(0.0f);
    reflectance = UncommonReflectance(normal, direction, ior_squared);
  }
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
