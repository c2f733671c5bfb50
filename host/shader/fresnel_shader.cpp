/*
 * Finds the shader's two parameters by symbol and type, and shades sample lines on a node.
 * SampleRenders remembers the index and invert flag last set, so consecutive lines that agree on
 * both share one render. The grey predicates at the end keep no state.
 */
#include "shader/fresnel_shader.h"

#include <cmath>

#include "samples/sample_records.h"
#include "support/bits.h"
#include "support/numbers.h"

namespace orvane {

namespace {

constexpr const char *kIorSymbol = "FRESNEL_IOR";
constexpr const char *kInvertSymbol = "FRESNEL_INVERT";

} // namespace

const char *const kFresnelParametersDeclared = "REAL FRESNEL_IOR and BOOL FRESNEL_INVERT";

bool DeclaresFresnelParameters(const RegisteredShader &shader) {
  return shader.Declares(kIorSymbol, ParameterType::Real) &&
         shader.Declares(kInvertSymbol, ParameterType::Bool);
}

FresnelParameters FresnelParametersOf(const RegisteredShader &shader) {
  return FresnelParameters{FresnelIorOf(shader),
                           shader.ParameterNamed(kInvertSymbol, ParameterType::Bool).id};
}

int32_t FresnelIorOf(const RegisteredShader &shader) {
  return shader.ParameterNamed(kIorSymbol, ParameterType::Real).id;
}

bool IorOutsideLimits(const RegisteredShader &shader, float ior) {
  const Parameter &parameter = shader.ParameterNamed(kIorSymbol, ParameterType::Real);
  // Negated comparisons put a NaN index outside any limit that is given, while a limit itself
  // counts as inside: with 0 to 10, 10 passes.
  return (parameter.min && !(ior >= *parameter.min)) || (parameter.max && !(ior <= *parameter.max));
}

std::string IorLimitsText(const RegisteredShader &shader) {
  const Parameter &parameter = shader.ParameterNamed(kIorSymbol, ParameterType::Real);
  return std::string(kIorSymbol) + "'s limits, " +
         (parameter.min ? FormatNumber(*parameter.min) : std::string("-inf")) + " to " +
         (parameter.max ? FormatNumber(*parameter.max) : std::string("inf"));
}

OrvVector ShadeSample(const ShaderNode &node, const SampleLine &sample) {
  const SampleRecords records = RecordsOf(sample);
  return node.Output(records.channel);
}

bool SampleRenders::Begins(const SampleLine &sample) const {
  // Comparing bits lets a repeated NaN index stay in its render, which != on floats would restart
  // for each line; +0 and -0 count as different.
  return !rendering_ || Bits(sample.ior) != Bits(ior_) || sample.invert != invert_;
}

OrvVector SampleRenders::Shade(const SampleLine &sample) {
  if (Begins(sample)) {
    End();
    ior_ = sample.ior;
    invert_ = sample.invert;
    node_.SetReal(parameters_.ior, ior_);
    node_.SetBool(parameters_.invert, invert_);
    node_.InitRender(&RenderSetup());
    // Set last, so if a call above throws, the next Shade begins afresh although ior_ and invert_
    // already match.
    rendering_ = true;
  }
  return ShadeSample(node_, sample);
}

void SampleRenders::End() {
  if (!rendering_) return;
  rendering_ = false;
  node_.FreeRender();
}

bool IsUnitGrey(const OrvVector &colour) {
  // Testing x is enough, since IsGrey has matched the bits of y and z to it.
  return IsGrey(colour) && std::isfinite(colour.x) && colour.x >= 0.0f && colour.x <= 1.0f;
}

bool IsInvertedGrey(float inverted, float plain) {
  // Two blacks would otherwise miss by a whole 1.
  if (inverted == 0.0f && plain == 0.0f) return true;
  return std::fabs(inverted - (1.0f - plain)) <= kInvertedGreyTolerance;
}

} // namespace orvane
