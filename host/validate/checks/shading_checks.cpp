// Every grey of the check's seeded samples, invert off and on, against the
// host's own reference; and the table row of each shading check.
#include "validate/checks/shading_checks.h"

#include "shader/reference_grey.h"
#include "support/bits.h"
#include "support/colour_text.h"
#include "validate/checks/one_render.h"

namespace orvane {

namespace {

// Goes through every sample even after a mismatch, so the verdict carries the first fault in full
// and a count of the rest; nullopt means that each bit pattern matched.
Verdict GreysOfTheReference(CheckContext &context) {
  const FresnelParameters parameters = FresnelParametersOf(context.Shader());
  const std::shared_ptr<ShaderNode> node = context.NewNode();
  std::optional<Fault> first;
  size_t differed = 0, compared = 0;
  for (const SampleLine &sample : context.Samples()) {
    for (int32_t invert = 0; invert < 2; ++invert) {
      // Built anew for each pass on the one shared node, and gone at the end of the pass, before
      // the next render starts there.
      const OneRender render(context, *node, parameters, sample.ior, invert);
      const OrvVector seen = render.Shade(sample);
      // The reference is worked out from the sample as the node ran it, so both sides use the same
      // index and invert switch.
      const float expected = ReferenceGrey(render.AsRun(sample));
      ++compared;
      if (IsGrey(seen, expected)) continue;
      // The post-increment lets only the first mismatch build its text, while later ones are still
      // counted.
      if (differed++ == 0)
        first = Fault{Show(expected) + " for " + render.Line(sample), SeenGrey(seen, expected)};
    }
  }
  if (!first) return std::nullopt;
  // Each sample counts twice, once per invert setting: 3 samples with one mismatch read "1 of 6
  // samples differed".
  return Expected("the reference grey " + first->expected, first->seen + "; " + std::to_string(differed) +
                                                               " of " + std::to_string(compared) +
                                                               " samples differed");
}

} // namespace

// Comparing bits tells 0 from -0, which == would not. For (0.5, 0.5, 0.25) against 0.5, x and y
// match, so z is measured; z is also the fallback when nothing differs.
std::string SeenGrey(const OrvVector &seen, float expected) {
  // The first component that differs from the grey expected sets the
  // distance.
  const float differing = Bits(seen.x) != Bits(expected)   ? seen.x
                          : Bits(seen.y) != Bits(expected) ? seen.y
                                                           : seen.z;
  return ColourText(seen) + ", " + UnitsApartText(differing, expected);
}

const std::vector<Check> &ShadingChecks() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid.
  static const std::vector<Check> checks = {
      {"fresnel-reference", "every grey is the host's reference grey, bit for bit, invert off and on", 2,
       Needs::FresnelParameters, GreysOfTheReference},
      {"fresnel-laws", "the greys obey the laws of reflectance, each within its tolerance", 2,
       Needs::FresnelParameters, ObeysTheLaws},
  };
  return checks;
}

} // namespace orvane
