// Points drawn uniformly from the unit ball, from a seeded generator: the
// random directions of the sample sets and of the benchmark's workload.
#ifndef ORVANE_HOST_SAMPLES_UNIT_BALL_H
#define ORVANE_HOST_SAMPLES_UNIT_BALL_H

#include "orvane_abi.h"
#include "support/splitmix.h"

namespace orvane {

// A point of the unit ball whose squared length is above min_squared_length,
// by rejection from the cube around it: its direction is uniform over the
// sphere, its length random. The bound keeps out vectors too short to give
// a direction well.
OrvLVector InUnitBall(SplitMix64 &random, double min_squared_length);

} // namespace orvane

#endif
