// The worked values of the reflectance and the vector steps beneath it, each
// the exact result of the steps in IEEE double precision: what the shader's
// own functions and the host's reference are both held to, bit for bit.
#ifndef ORVANE_TESTS_REFLECTANCE_CASES_H
#define ORVANE_TESTS_REFLECTANCE_CASES_H

#include <cmath>
#include <limits>
#include <vector>

#include "orvane_abi.h"

namespace orvane::test {

// Fresnel for the view vector at cosine c to the normal (0, 0, 1).
struct FresnelCase {
  const char *what;
  double ior_squared;
  double c;
  double expected;
};

inline std::vector<FresnelCase> FresnelCases() {
  const double inv133 = (1.0 / 1.33) * (1.0 / 1.33);
  return {
      {"n 1.6, normal incidence", 2.56, 1.0, 0.053254437869822487},
      {"n 1.5, normal incidence", 2.25, 1.0, 0.040000000000000001},
      {"n 2, normal incidence", 4.0, 1.0, 0.1111111111111111},
      {"n 1.6, 60 degrees", 2.56, 0.5, 0.10523819198047275},
      {"n 1.6, near grazing", 2.56, 0.1, 0.5813686630352588},
      {"n 1.6, grazing", 2.56, 0.0, 1.0},
      {"n 1.5, Brewster's angle", 2.25, 1.0 / std::sqrt(3.25), 0.073964497041420121},
      {"n 0.75, Brewster's angle from the denser side", 0.5625, 0.8, 0.039199999999999964},
      {"n 1/1.33, normal incidence", inv133, 1.0, 0.020059312199524774},
      {"n 1/1.33, below the critical angle", inv133, 0.7, 0.15586345067153723},
      {"n 1/1.33, total internal reflection", inv133, 0.5, 1.0},
      {"critical angle: b is exactly 0", 0.75, 0.5, 1.0},
      {"matched media, normal incidence", 1.0, 1.0, 0.0},
      {"matched media, 60 degrees", 1.0, 0.5, 0.0},
      {"matched media, near grazing: zero up to rounding", 1.0, 0.1, 4.3333423748712774e-32},
      {"index 0", 0.0, 0.5, 1.0},
      {"a negative cosine is used unchanged", 2.56, -0.5, 809.04622534060059},
  };
}

// The view vector at cosine c to the normal (0, 0, 1), so that V · N is
// exactly c.
inline OrvLVector ViewAt(double c) { return OrvLVector{std::sqrt(1.0 - c * c), 0.0, c}; }

struct SignCase {
  double x;
  double expected;
};

inline std::vector<SignCase> SignCases() {
  const double inf = std::numeric_limits<double>::infinity();
  return {{-2.0, -1.0}, {0.0, 0.0},   {-0.0, 0.0},     {std::nan(""), 0.0},
          {inf, 1.0},   {-inf, -1.0}, {0x1p-1074, 1.0}};
}

// FaceForward(n, d).
struct FaceForwardCase {
  const char *what;
  OrvLVector n, d, expected;
};

inline std::vector<FaceForwardCase> FaceForwardCases() {
  const OrvLVector up{0, 0, 1};
  return {
      {"already facing", up, {0, 0, -1}, up},
      {"pointing along the ray", up, {0, 0, 1}, {-0.0, -0.0, -1.0}},
      {"perpendicular", up, {1, 0, 0}, {0, 0, 0}},
      {"keeps the length", {2, 0, 0}, {0.5, 0.5, 0}, {-2.0, -0.0, -0.0}},
      {"zero normal", {0, 0, 0}, {0, 0, -1}, {0, 0, 0}},
  };
}

// A vector and what normalisation, or the rescaling of an extreme length,
// makes of it.
struct VectorCase {
  const char *what;
  OrvLVector a, expected;
};

inline std::vector<VectorCase> NormalisationCases() {
  return {
      {"a unit vector from a longer one", {0, 0, 2}, {0, 0, 1}},
      {"the zero vector stays zero", {0, 0, 0}, {0, 0, 0}},
      {"3 times the reciprocal of 5, not 3 / 5", {3, 4, 0}, {0.6000000000000001, 0.8, 0}},
      {"a length whose square underflows is zero", {1e-300, 0, 0}, {0, 0, 0}},
  };
}

inline std::vector<VectorCase> RescalingCases() {
  return {
      {"a square that overflows", {0, 0, 1e155}, {0, 0, 1e155 * 0x1p-515}},
      {"a square that underflows", {0, 0, -1e-170}, {0, 0, -1e-170 * 0x1p564}},
      {"a subnormal component", {0x1p-1074, 0, 0}, {0.5, 0, 0}},
      {"the largest component sets the scale",
       {3e-200, -7e-201, 0},
       {3e-200 * 0x1p662, -7e-201 * 0x1p662, 0}},
      {"a square in range: unchanged", {3, 4, 0}, {3, 4, 0}},
      {"the zero vector: unchanged", {0, -0.0, 0}, {0, -0.0, 0}},
  };
}

} // namespace orvane::test

#endif
