// The contract's vectors as the api layer's, for tests that call the
// shader's own functions (reflectance.h) on a sample's records.
#ifndef ORVANE_TESTS_API_VECTOR_H
#define ORVANE_TESTS_API_VECTOR_H

#include "c4d_api.h"

namespace orvane::test {

inline LVector ApiVector(const OrvLVector &v) { return LVector{v.x, v.y, v.z}; }

} // namespace orvane::test

#endif
