// One render of a Fresnel node, in the contract's order: the node's index
// and invert switch set, InitRender when the render begins, any number of
// Output calls, FreeRender when it ends.
#ifndef ORVANE_HOST_VALIDATE_CHECKS_ONE_RENDER_H
#define ORVANE_HOST_VALIDATE_CHECKS_ONE_RENDER_H

#include <cstdint>

#include "shader/fresnel_shader.h"
#include "validate/checks/check_context.h"

namespace orvane {

class OneRender {
public:
  OneRender(CheckContext &context, ShaderNode &node, const FresnelParameters &parameters, float ior,
            int32_t invert)
      : context_(context), node_(Set(node, parameters, ior, invert)), render_(node_) {}

  // The node's colour for sample, whose own index and invert switch are
  // not used: the render's are.
  OrvVector Shade(const SampleLine &sample) const { return context_.Shade(node_, sample); }
  // sample with the render's index and invert switch, as a samples line
  // gives it back.
  SampleLine AsRun(const SampleLine &sample) const { return context_.AsRendered(node_, sample); }
  // "the samples line '...'" of sample as this render runs it.
  std::string Line(const SampleLine &sample) const { return context_.SamplesLine(node_, sample); }

  OneRender(const OneRender &) = delete;
  OneRender &operator=(const OneRender &) = delete;

private:
  // node, with the render's index and invert switch set before it begins.
  static ShaderNode &Set(ShaderNode &node, const FresnelParameters &parameters, float ior, int32_t invert) {
    node.SetReal(parameters.ior, ior);
    node.SetBool(parameters.invert, invert);
    return node;
  }

  CheckContext &context_;
  ShaderNode &node_;
  CheckContext::Render render_; // InitRender now, FreeRender at the end, each a step
};

} // namespace orvane

#endif
