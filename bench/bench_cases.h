// The per-sample functions the benchmark compares with the module's Output.
#ifndef ORVANE_BENCH_BENCH_CASES_H
#define ORVANE_BENCH_BENCH_CASES_H

#include "orvane_abi.h"

namespace orvane::bench {

// The shader's Output, compiled in.
float InlinedOutput(const OrvChannelData &cd);

// The arithmetic of Output's common path alone, on a normal and a direction
// handed over directly: no records to follow, no call through the module.
float ArithmeticAlone(const OrvLVector &normal, const OrvLVector &direction, double ior_squared);

// Other renderers' dielectric Fresnel from their published formulas, each
// behind the same normalisation and face-forwarding as the shader, so that
// the work compared is the same. eta is the index, eta_squared its square.
float PeerCookTorrance(const OrvChannelData &cd, double eta_squared);
float PeerSnell(const OrvChannelData &cd, double eta);
float PeerSchlick(const OrvChannelData &cd, double eta);

// The same steps as the shader's, written directly, as a renderer's author
// would: normalise the ray and the normal, turn the normal toward the viewer,
// normalise it again, Fresnel with the complex root, invert; one call a
// sample, no guard but the zero-length rule of normalisation.
float PeerPlain(const OrvChannelData &cd, double ior_squared, bool invert);

// The latency floor: one sample's dependent chain of roots and divisions
// (a normalisation's root and reciprocal, the second normalisation's, and
// Fresnel's root and ratio), each waiting on the one before, and the next
// sample's chain waiting on this one's result.
double LatencyFloor(double start, double carried);

// The floor: exactly the square roots and divisions one Output needs (three
// normalisations and Fresnel: four roots, five divisions) on independent
// data, and nothing else.
struct FloorInputs {
  double squares[4]; // what the roots are taken of
  double dividends[5];
  double divisors[5];
};
double Floor(const FloorInputs &in);

} // namespace orvane::bench

#endif
