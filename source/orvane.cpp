// The Fresnel shader: a grey, the unpolarised reflectance of a smooth
// dielectric for the angle between the ray and the shading normal turned
// toward the viewer, or one minus it.
#include "c4d.h"
#include "c4d_symbols.h"
#include "Xfresnel.h"

// The plug-in id under which the shader is registered.
constexpr LONG ID_FRESNELSHADER = 1022669;

// The index of refraction a new node gets, in single precision.
constexpr Real DEFAULT_IOR = 1.6f;

// -1.0 for x < 0, +1.0 for x > 0, and +0.0 otherwise: both zeros and NaN,
// for which both comparisons are false. Branch-free: the comparisons count
// as 1 or 0, and their difference -1, 0 or 1 converts exactly (0 to +0.0).
static inline LReal Sign(LReal x) {
  return static_cast<LReal>(static_cast<int>(x > 0.0) - static_cast<int>(x < 0.0));
}

// N turned to face against the ray direction D: N when it already does, -N
// when it points along D, and the zero vector when N is perpendicular to D or
// either is zero. The length of N is kept.
[[maybe_unused]] static inline LVector FaceForward(LVector N, LVector D) {
  const LReal facing = N * (-D);
  return N * Sign(facing);
}

// |x - (g + ik)|^2 / |x + (g + ik)|^2, given k^2. The ratio is 0/0 only where
// the boundary vanishes (g = k = 0 with x = 0): there it takes the value
// `vanishing` that the limit gives.
static inline LReal ReflectanceRatio(LReal x, LReal g, LReal k_squared, LReal vanishing) {
  const LReal minus = x - g;
  const LReal plus = x + g;
  const LReal numerator = minus * minus + k_squared;
  const LReal denominator = plus * plus + k_squared;
  if (numerator == 0.0 && denominator == 0.0) return vanishing;
  return numerator / denominator;
}

// The unpolarised Fresnel reflectance at the cosine of incidence c, used as
// it is, for the squared relative index of refraction. The root of
// n^2 - sin^2 is taken as a complex root g + ik, so total internal reflection
// needs no branch of its own: there g = 0 and both ratios are exactly 1.
static inline LReal FresnelAtCosine(LReal c, LReal ior_squared) {
  // b = n^2 - sin^2: negative under total internal reflection.
  const LReal b = ior_squared - (1.0 - c * c);
  // Squared real and imaginary parts of the root of b; both are exact, and
  // one of them is always zero.
  const LReal a = Abs(b);
  const LReal g_squared = (a + b) * 0.5;
  const LReal k_squared = (a - b) * 0.5;
  // Real part of the root. Under total internal reflection g^2 is +0 and so
  // is its root; k enters only squared, so its root is never taken.
  const LReal g = Sqrt(g_squared);
  // Where a ratio is 0/0 the media are matched (n = 1, nothing reflects) or
  // n is 0 at normal incidence (everything does).
  const LReal vanishing = ior_squared == 1.0 ? 0.0 : 1.0;
  // s-polarised reflectance.
  const LReal rs = ReflectanceRatio(c, g, k_squared, vanishing);
  // p-polarised reflectance.
  const LReal p = c * ior_squared;
  const LReal rp = ReflectanceRatio(p, g, k_squared, vanishing);
  // Their mean.
  return (rs + rp) * 0.5;
}

// The same for the view vector V and the normal N on V's side: the cosine is
// V · N. Output takes its steps rearranged (SampleReflectance); this is the
// form the reflectance tables hold.
[[maybe_unused]] static inline LReal Fresnel(LVector V, LVector N, LReal ior_squared) {
  return FresnelAtCosine(V * N, ior_squared);
}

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

// The reflectance of one sample, before inversion: Fresnel(V, U) with D the
// normalised ray direction, V = -D, and U the normalised shading normal,
// turned toward the viewer with FaceForward and normalised again.
//
// The steps are rearranged so that no root waits on another, with the same
// bits. FaceForward turns N by s = Sign(N · -D), which is -1, 0 or +1:
// - for s = ±1, normalising s·N gives exactly s·(normalised N), as both
//   have the same length, and V · (s·M) is exactly s·(V · M), as rounding is
//   symmetric. So M, the normal normalised twice, is formed beside D.
// - for s = 0, U is the zero vector and V · U is ±0; s·(V · M) is ±0 too,
//   and Fresnel gives the same for +0 and -0, as c enters only through c·c,
//   c ± g and c·ior².
static LReal SampleReflectance(const VolumeData &vd, LReal ior_squared) {
  // An index so large that its square overflowed: a perfect mirror.
  if (!IsFinite(ior_squared)) return 1.0;
  const LVector D = !vd.ray->v;
  const LVector N = !vd.bumpn;
  const LVector M = !N;
  const LVector V = -D;
  const LReal s = Sign(N * (-D));
  const LReal c = s * (V * M);
  return FresnelAtCosine(c, ior_squared);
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
  const LReal reflectance = SampleReflectance(*vd, ior_squared);
  const LReal grey = invert ? 1.0 - reflectance : reflectance;
  // Rounding near grazing incidence can leave the grey a hair outside [0, 1].
  return Grey(static_cast<Real>(ClampUnit(grey)));
}

LONG RegisterFresnel() {
  const String name = GeLoadString(IDS_FRESNEL);
  if (name.GetLength() == 0) return 1;
  const String description("Xfresnel");
  return RegisterShaderPlugin(ID_FRESNELSHADER, name, 0, FresnelData::Alloc, description, 0,
                              nullptr);
}
