// The Fresnel shader: a grey, the unpolarised reflectance of a smooth
// dielectric for the angle between the ray and the shading normal turned
// toward the viewer, or one minus it.
#include "orvane.h"

#include "Xfresnel.h"
#include "c4d_symbols.h"
#include "compiler.h"
#include "instruction_set.h"
#include "sample_grey.h"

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

// ----------------------------------------------------- registration ---

LONG RegisterFresnel(DataAllocator *allocate) {
  ChooseOutputEncoding();
  const String name = GeLoadString(IDS_FRESNEL);
  // A module whose string table gives no name registers nothing, and that is
  // no failure of the start: the host would refuse a shader without a name,
  // and the module still loads, answers and ends as the contract says.
  if (name.GetLength() == 0) return 1;
  const String description("Xfresnel");
  return RegisterShaderPlugin(ID_FRESNELSHADER, name, 0, allocate, description, 0, nullptr);
}
