// Small vector arithmetic on the render records' three doubles, for the
// host's own geometry (scenes, sample sets). Each operation rounds as written,
// left to right: the shader's own arithmetic is the module's, not this.
#ifndef ORVANE_HOST_SUPPORT_VEC3_H
#define ORVANE_HOST_SUPPORT_VEC3_H

#include "orvane_abi.h"

namespace orvane {

inline OrvLVector Add(const OrvLVector &a, const OrvLVector &b) {
  return OrvLVector{a.x + b.x, a.y + b.y, a.z + b.z};
}

inline OrvLVector Sub(const OrvLVector &a, const OrvLVector &b) {
  return OrvLVector{a.x - b.x, a.y - b.y, a.z - b.z};
}

inline OrvLVector Scale(const OrvLVector &a, double s) { return OrvLVector{a.x * s, a.y * s, a.z * s}; }

inline double Dot(const OrvLVector &a, const OrvLVector &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline OrvLVector Cross(const OrvLVector &a, const OrvLVector &b) {
  return OrvLVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace orvane

#endif
