// Samples chosen to find faults: the shader's own edge cases (among them no
// volume data, and volume data whose ray is null) and a grid of angles for
// the indices tried most closely, then random and adversarial ones from a
// seed (random and near-perpendicular directions, zero, huge and subnormal
// vectors, non-finite components, indices drawn evenly over the
// description's range and at its edges, around 0 and 1, negative, tiny and
// huge, invert off and on, no volume data). The
// same seed gives the same samples on every platform.
#ifndef ORVANE_HOST_SAMPLES_SAMPLE_GENERATOR_H
#define ORVANE_HOST_SAMPLES_SAMPLE_GENERATOR_H

#include <cstdint>
#include <vector>

#include "samples/sample_lines.h"

namespace orvane {

// The fixed edge cases, then every tried index (tried_indices.h) at a grid
// of angles from head-on to grazing, each with invert off and on: the same
// in every seed's set.
std::vector<SampleLine> EdgeCaseSamples();

// count samples from seed.
std::vector<SampleLine> RandomSamples(uint64_t seed, size_t count);

// A run's seeded set: the edge cases, then count random samples from seed.
// What compare, validate's checks and the shared sample set of the
// platforms' tests draw, so that the same seed and count give each the same
// samples.
std::vector<SampleLine> SeededSamples(uint64_t seed, size_t count);

} // namespace orvane

#endif
