// Every grey of the check's seeded samples, invert off and on, against the
// host's own reference; and the table row of each shading check.
#include "validate/checks/shading_checks.h"

#include "shader/reference_grey.h"
#include "support/bits.h"
#include "validate/checks/one_render.h"

namespace orvane {

namespace {

Verdict GreysOfTheReference(CheckContext &context) {
  const FresnelParameters parameters = FresnelParametersOf(context.Shader());
  const std::shared_ptr<ShaderNode> node = context.NewNode();
  std::optional<Fault> first;
  size_t differed = 0, compared = 0;
  for (const SampleLine &sample : context.Samples()) {
    for (int32_t invert = 0; invert < 2; ++invert) {
      const OneRender render(context, *node, parameters, sample.ior, invert);
      const OrvVector seen = render.Shade(sample);
      const float expected = ReferenceGrey(render.AsRun(sample));
      ++compared;
      if (Bits(seen.x) == Bits(expected) && Bits(seen.y) == Bits(expected) && Bits(seen.z) == Bits(expected))
        continue;
      if (differed++ == 0)
        first = Fault{Show(expected) + " for " + render.Line(sample), SeenGrey(seen, expected)};
    }
  }
  if (!first) return std::nullopt;
  return Expected("the reference grey " + first->expected, first->seen + "; " + std::to_string(differed) +
                                                               " of " + std::to_string(compared) +
                                                               " samples differed");
}

} // namespace

std::string SeenGrey(const OrvVector &seen, float expected) {
  const bool grey = Bits(seen.x) == Bits(seen.y) && Bits(seen.x) == Bits(seen.z);
  // The first component that differs from the grey expected sets the
  // distance.
  const float differing = Bits(seen.x) != Bits(expected)   ? seen.x
                          : Bits(seen.y) != Bits(expected) ? seen.y
                                                           : seen.z;
  const std::string text = grey ? Show(seen.x) : Show(seen);
  const std::optional<uint64_t> units = UnitsApart(differing, expected);
  if (!units) return text + ", not a number";
  if (*units == 0) return text + ", a zero of the other sign";
  return text + ", " + std::to_string(*units) + (*units == 1 ? " unit" : " units") +
         " in the last place apart";
}

const std::vector<Check> &ShadingChecks() {
  static const std::vector<Check> checks = {
      {"fresnel-reference", "every grey is the host's reference grey, bit for bit, invert off and on", 2,
       Needs::FresnelParameters, GreysOfTheReference},
      {"fresnel-laws", "the greys obey the laws of reflectance, each within its tolerance", 2,
       Needs::FresnelParameters, ObeysTheLaws},
  };
  return checks;
}

} // namespace orvane
