// The per-sample functions the benchmark compares with the module's Output.
#ifndef ORVANE_BENCH_BENCH_CASES_H
#define ORVANE_BENCH_BENCH_CASES_H

#include "orvane_abi.h"

namespace orvane::bench {

// The shader's Output, compiled in.
float InlinedOutput(const OrvChannelData &cd);

// Other renderers' dielectric Fresnel from their published formulas, each
// behind the same normalisation and face-forwarding as the shader, so that
// the work compared is the same. eta is the index, eta_squared its square.
float PeerCookTorrance(const OrvChannelData &cd, double eta_squared);
float PeerSnell(const OrvChannelData &cd, double eta);
float PeerSchlick(const OrvChannelData &cd, double eta);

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
