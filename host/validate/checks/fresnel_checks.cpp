// The checks that know the Fresnel shader: its defaults, its render snapshot,
// the range of its greys and how invert relates them. They run on a module
// whose description declares REAL FRESNEL_IOR and BOOL FRESNEL_INVERT.
#include <cinttypes>

#include "samples/sample_generator.h"
#include "shader/fresnel_shader.h"
#include "support/bits.h"
#include "support/format.h"
#include "validate/checks/all_checks.h"
#include "validate/checks/check_context.h"
#include "validate/checks/failing_sample_keeper.h"

namespace orvane {

namespace {

Verdict Defaults(CheckContext &context) {
  const std::shared_ptr<ShaderNode> node = context.NewNode();
  if (node->init_answer() != ORV_INIT_OK)
    return Expected("Init to answer " + std::to_string(ORV_INIT_OK), std::to_string(node->init_answer()));
  const int32_t ior = context.IorId(), invert = context.InvertId();
  if (!node->HoldsReal(ior) || Bits(node->GetReal(ior, 0)) != Bits(kFresnelDefaultIor))
    return Expected("FRESNEL_IOR " + Show(kFresnelDefaultIor) +
                        Formatted(" (bits 0x%08" PRIX32 ")", Bits(kFresnelDefaultIor)),
                    node->HoldsReal(ior) ? Show(node->GetReal(ior, 0)) : "no real");
  if (!node->HoldsInteger(invert) || node->GetInteger(invert, 1) != 0)
    return Expected("FRESNEL_INVERT off", node->HoldsInteger(invert) ? "on" : "no boolean");
  return std::nullopt;
}

Verdict Snapshot(CheckContext &context) {
  const std::shared_ptr<ShaderNode> node = context.NewNode();
  SampleLine head_on;
  head_on.has_volume = true;
  head_on.normal = OrvLVector{0, 0, 1};
  head_on.direction = OrvLVector{0, 0, -1};
  // The index of the first render, and the parameters set while it runs.
  constexpr float kRendered = 1.5f, kChanged = 2.0f;
  node->SetReal(context.IorId(), kRendered);
  // The lines as each render runs them: with the index and invert it took.
  const SampleLine first = context.AsRendered(*node, head_on);
  OrvVector before{}, during{};
  {
    const CheckContext::Render render(*node);
    before = context.ShadeAsRun(*node, first);
    node->SetReal(context.IorId(), kChanged);
    node->SetBool(context.InvertId(), 1);
    during = context.ShadeAsRun(*node, first);
  }
  if (!SameBits(before, during)) {
    const std::string expected =
        "the grey of index " + Show(kRendered) + " until the next InitRender, " + Show(before);
    KeepFailingSample(first, expected, Show(during));
    return Expected(expected + ", for " + CheckContext::SamplesLine(first) +
                        " after the node was set to index " + Show(kChanged) + " and invert on",
                    Show(during));
  }
  const CheckContext::Render render(*node);
  const SampleLine second = context.AsRendered(*node, head_on);
  const OrvVector after = context.ShadeAsRun(*node, second);
  if (SameBits(before, after)) {
    KeepFailingSample(second, "a new grey after InitRender", "the old one, " + Show(after));
    return Expected("a new grey after InitRender for " + CheckContext::SamplesLine(second),
                    "the old one, " + Show(after));
  }
  return std::nullopt;
}

// Every grey of every sample, invert off and on, is finite, in [0, 1] and
// the same in all three components.
Verdict RangeOfEverySample(CheckContext &context) {
  const std::shared_ptr<ShaderNode> node = context.NewNode();
  for (const SampleLine &sample : context.Samples()) {
    for (int32_t invert = 0; invert < 2; ++invert) {
      node->SetReal(context.IorId(), sample.ior);
      node->SetBool(context.InvertId(), invert);
      const CheckContext::Render render(*node);
      const OrvVector c = context.Shade(*node, sample);
      if (IsUnitGrey(c)) continue;
      KeepFailingSample(context.AsRendered(*node, sample), "a finite grey in [0, 1]", Show(c));
      return Expected("a finite grey in [0, 1] for " + context.SamplesLine(*node, sample), Show(c));
    }
  }
  return std::nullopt;
}

// Inverted, a grey is one minus the plain one, to single precision, except
// where both are black (no surface, or nothing to compute a grey from).
Verdict Inversion(CheckContext &context) {
  const std::shared_ptr<ShaderNode> plain = context.NewNode(), inverted = context.NewNode();
  inverted->SetBool(context.InvertId(), 1);
  for (const SampleLine &sample : context.Samples()) {
    plain->SetReal(context.IorId(), sample.ior);
    inverted->SetReal(context.IorId(), sample.ior);
    const CheckContext::Render plain_render(*plain), inverted_render(*inverted);
    const float p = context.Shade(*plain, sample).x, q = context.Shade(*inverted, sample).x;
    if (IsInvertedGrey(q, p)) continue;
    KeepFailingSample(context.AsRendered(*inverted, sample), "1 - " + Show(p), Show(q));
    return Expected("1 - " + Show(p) + " for " + context.SamplesLine(*inverted, sample), Show(q));
  }
  return std::nullopt;
}

} // namespace

const std::vector<Check> &FresnelChecks() {
  static const std::vector<Check> checks = {
      {"fresnel-defaults",
       "a new node holds the defaults: FRESNEL_IOR 1.6 in single precision, FRESNEL_INVERT off", 2,
       Needs::FresnelParameters, Defaults},
      {"fresnel-snapshot", "a parameter change reaches Output only after InitRender", 5,
       Needs::FresnelParameters, Snapshot},
      {"fresnel-range", "every sample gives a finite grey in [0, 1] with equal components", 5,
       Needs::FresnelParameters, RangeOfEverySample},
      {"fresnel-invert", "with invert on, the grey is one minus the plain grey", 5, Needs::FresnelParameters,
       Inversion},
  };
  return checks;
}

} // namespace orvane
