/*
 * Draws three coordinates at a time, starting over until the point's squared length lies within
 * both bounds.
 */
#include "samples/unit_ball.h"

#include "support/vec3.h"

namespace orvane {

OrvLVector InUnitBall(SplitMix64 &random, double min_squared_length) {
  while (true) {
    const OrvLVector v{random.Signed(), random.Signed(), random.Signed()};
    const double squared_length = Dot(v, v);
    // The lower bound must be below 1, or no point passes and the loop never ends.
    if (squared_length > min_squared_length && squared_length <= 1.0) return v;
  }
}

} // namespace orvane
