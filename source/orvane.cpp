// The Fresnel shader: a grey, the unpolarised reflectance of a smooth
// dielectric for the angle between the ray and the shading normal turned
// toward the viewer, or one minus it.
#include "orvane.h"

#include "Xfresnel.h"
#include "c4d_symbols.h"
#include "compiler.h"
#include "instruction_set.h"
#include "reflectance.h"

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

// ------------------------------------------------------- one sample ---

// x clamped into [0, 1], as the max and min instructions take it: a grey is
// never NaN or -0 here, where the two forms would differ. Written as the
// comparisons, which the compiler may take as branches: a predicted branch
// adds nothing to the sample's chain of dependent steps, the instructions do.
static inline LReal ClampUnit(LReal x) {
  const LReal at_least_zero = x > 0.0 ? x : 0.0;
  return at_least_zero < 1.0 ? at_least_zero : 1.0;
}

// The grey of a reflectance: one minus it when inverted, clamped, since
// rounding near grazing incidence can leave it a hair outside [0, 1].
static ORVANE_ALWAYS_INLINE Vector GreyOf(LReal reflectance, Bool invert) {
  const LReal grey = invert ? 1.0 - reflectance : reflectance;
  return Grey(static_cast<Real>(ClampUnit(grey)));
}

// The samples the common path does not take: with every guard, out of line,
// one copy for both encodings.
static ORVANE_NOINLINE Vector UncommonGrey(const LVector &normal, const LVector &direction, LReal ior_squared,
                                           Bool invert) {
  if (!HasReflectance(normal, direction, ior_squared)) return Grey(0.0f);
  return GreyOf(UncommonReflectance(normal, direction, ior_squared), invert);
}

// Output's steps for one sample: black without a surface or a ray; else the
// reflectance by the common path where the squared lengths and the index
// allow it, by the uncommon one otherwise; then invert and the clamp. Inlined
// into each function that calls it, and so compiled in that function's
// encoding (instruction_set.h).
static ORVANE_ALWAYS_INLINE Vector SampleGrey(const ChannelData *cd, LReal ior_squared, Bool invert) {
  const VolumeData *vd = cd->vd;
  if (vd == nullptr || vd->ray == nullptr) return Grey(0.0f);
  const LVector &normal = vd->bumpn, &direction = vd->ray->v;
  const LReal nn = Dot(normal, normal), dd = Dot(direction, direction);
  if (IsCommonSample(nn, dd, ior_squared))
    return GreyOf(CommonReflectance(normal, nn, direction, dd, ior_squared), invert);
  return UncommonGrey(normal, direction, ior_squared, invert);
}

#if ORVANE_HAS_VEX
// The same steps encoded in VEX, without the copies SSE2 needs to keep an
// operand: fewer instructions a sample, so that more of the next sample's
// work fits beside this one's chain of roots and divisions.
static ORVANE_VEX_ENCODED ORVANE_NOINLINE Vector SampleGreyVex(const ChannelData *cd, LReal ior_squared,
                                                               Bool invert) {
  return SampleGrey(cd, ior_squared, invert);
}
#endif

// Whether Output runs its VEX copy: chosen when the shader is registered,
// before any node exists, and read by every Output after.
static bool output_in_vex = false;

// Written only when it changes: a second start of the same module, whose
// nodes may be rendering, finds the choice made and leaves it alone.
void ChooseOutputEncoding() {
  const bool chosen = RunsVex();
  if (output_in_vex != chosen) output_in_vex = chosen;
}

Vector FresnelData::Output(PluginShader *, ChannelData *cd) {
#if ORVANE_HAS_VEX
  if (ORVANE_LIKELY(output_in_vex)) return SampleGreyVex(cd, ior_squared, invert);
#endif
  return SampleGrey(cd, ior_squared, invert);
}

Vector OutputGrey(const ChannelData *cd, LReal ior_squared, Bool invert, bool vex) {
#if ORVANE_HAS_VEX
  if (vex && output_in_vex) return SampleGreyVex(cd, ior_squared, invert);
#endif
  static_cast<void>(vex);
  return SampleGrey(cd, ior_squared, invert);
}

// ----------------------------------------------------- registration ---

LONG RegisterFresnel() {
  ChooseOutputEncoding();
  const String name = GeLoadString(IDS_FRESNEL);
  // A module whose string table gives no name registers nothing, and that is
  // no failure of the start: the host would refuse a shader without a name,
  // and the module still loads, answers and ends as the contract says.
  if (name.GetLength() == 0) return 1;
  const String description("Xfresnel");
  return RegisterShaderPlugin(ID_FRESNELSHADER, name, 0, FresnelData::Alloc, description, 0, nullptr);
}
