// Samples chosen to find faults: the shader's own edge cases (among them no
// volume data, and volume data whose ray is null), then random and
// adversarial ones from a seed (random and near-perpendicular directions,
// zero, huge and subnormal vectors, non-finite components, indices around 0
// and 1, negative, tiny and huge, invert off and on, no volume data). The
// same seed gives the same samples on every platform.
#ifndef ORVANE_HOST_SAMPLES_SAMPLE_GENERATOR_H
#define ORVANE_HOST_SAMPLES_SAMPLE_GENERATOR_H

#include <cstdint>
#include <vector>

#include "samples/sample_lines.h"

namespace orvane {

// The fixed edge cases, each with invert off and on.
std::vector<SampleLine> EdgeCaseSamples();

// count samples from seed.
std::vector<SampleLine> RandomSamples(uint64_t seed, size_t count);

} // namespace orvane

#endif
