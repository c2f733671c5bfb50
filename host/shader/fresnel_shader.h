// What the host knows of the Fresnel shader, in one place: its two
// parameters as a registered description declares them, how one sample line
// is shaded on a node, and how its inverted grey relates to its plain one.
// Host code finds the parameters here, by symbol, instead of knowing ids.
#ifndef ORVANE_HOST_SHADER_FRESNEL_SHADER_H
#define ORVANE_HOST_SHADER_FRESNEL_SHADER_H

#include <cstdint>

#include "orvane_abi.h"
#include "runtime/registry.h"
#include "runtime/shader_node.h"
#include "samples/sample_lines.h"

namespace orvane {

// The ids of the shader's index of refraction and its invert switch.
struct FresnelParameters {
  int32_t ior;
  int32_t invert;
};

// The index of refraction a new node holds.
constexpr float kFresnelDefaultIor = 1.6f;

// What a description must declare for them, as a sentence says it.
extern const char *const kFresnelParametersDeclared; // "REAL FRESNEL_IOR and BOOL FRESNEL_INVERT"

// Whether the shader's description declares both.
bool DeclaresFresnelParameters(const RegisteredShader &shader);
// Their ids; HostError naming the one that is missing.
FresnelParameters FresnelParametersOf(const RegisteredShader &shader);
// The index's id alone, for code that sets nothing else.
int32_t FresnelIorOf(const RegisteredShader &shader);
// Whether an index lies outside the limits the description gives it (never
// when it gives none), and those limits as a sentence names them
// ("FRESNEL_IOR's limits, 0 to 10").
bool IorOutsideLimits(const RegisteredShader &shader, float ior);
std::string IorLimitsText(const RegisteredShader &shader);

// The colour a node gives for a sample line, on the records RecordsOf makes
// of it (samples/sample_records.h). The line's index and invert flag are the
// caller's to set.
OrvVector ShadeSample(const ShaderNode &node, const SampleLine &sample);

// A node shading sample lines each with its own index and invert switch: a
// render lasts while both stay the same, and a new one begins (FreeRender,
// both set, InitRender with the render's set-up) when either changes.
class SampleRenders {
public:
  SampleRenders(ShaderNode &node, const FresnelParameters &parameters)
      : node_(node), parameters_(parameters) {}
  // Whether sample needs a render of its own, as Shade would begin it.
  bool Begins(const SampleLine &sample) const;
  // sample's colour, in a new render when Begins says so.
  OrvVector Shade(const SampleLine &sample);
  // Ends the render under way, if any.
  void End();

private:
  ShaderNode &node_;
  FresnelParameters parameters_;
  bool rendering_ = false;
  float ior_ = 0.0f;
  int32_t invert_ = 0;
};

// Whether a colour is a grey the shader may give: finite, in [0, 1], and the
// same bits in all three components.
bool IsUnitGrey(const OrvVector &colour);

// How far an inverted grey may lie from one minus the plain grey: three
// roundings to single precision lie between them (1 - R, R and 1 - plain),
// together less than one unit in the last place at 1.
constexpr float kInvertedGreyTolerance = 0x1p-23f;

// Whether an inverted grey is one minus the plain grey, within
// kInvertedGreyTolerance, or both are black (no surface, or nothing to
// compute from).
bool IsInvertedGrey(float inverted, float plain);

} // namespace orvane

#endif
