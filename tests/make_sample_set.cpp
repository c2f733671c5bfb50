// Writes the shared set of samples that every module must answer with the
// same bits: hand-picked cases, then generated ones from a fixed seed, one
// `orvane-host samples` line each, every number as a hexadecimal float.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// splitmix64: the same numbers on every platform and library.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [-1, 1), from 53 random bits.
  double Signed() { return static_cast<double>(Next() >> 11) * 0x1p-52 - 1.0; }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
  uint64_t Below(uint64_t n) { return Next() % n; }
};

struct V {
  double x, y, z;
};

void Line(double ior, int invert, const V &n, const V &d) {
  std::printf("%a %d %a %a %a %a %a %a\n", ior, invert, n.x, n.y, n.z, d.x, d.y, d.z);
}

V RandomDirection(Random &r) {
  while (true) {
    const V v{r.Signed(), r.Signed(), r.Signed()};
    const double l = v.x * v.x + v.y * v.y + v.z * v.z;
    if (l > 1e-6 && l <= 1.0) return v;
  }
}

V Scaled(const V &v, double s) { return V{v.x * s, v.y * s, v.z * s}; }

// A vector nearly perpendicular to n.
V NearlyPerpendicular(Random &r, const V &n) {
  const V a = RandomDirection(r);
  const V c{a.y * n.z - a.z * n.y, a.z * n.x - a.x * n.z, a.x * n.y - a.y * n.x};
  const double tilt = std::ldexp(r.Signed(), -static_cast<int>(r.Below(60)));
  return V{c.x + tilt * n.x, c.y + tilt * n.y, c.z + tilt * n.z};
}

double RandomIndex(Random &r) {
  switch (r.Below(16)) {
  case 0:
  case 1: return 1.0 + std::ldexp(r.Signed(), -static_cast<int>(r.Below(30))); // around 1
  case 2:
  case 3: return -(1.0 + 2.0 * r.Unit());                                      // negative
  case 4: return std::ldexp(r.Unit(), -static_cast<int>(r.Below(140)));        // tiny
  case 5: return std::ldexp(1.0 + r.Unit(), static_cast<int>(r.Below(130)));   // huge
  case 6: return 0.0;
  case 7: return r.Unit(); // below 1: the viewer in the denser medium
  default: return 1.0 + 2.0 * r.Unit(); // glass, water, diamond
  }
}

V RandomVector(Random &r) {
  switch (r.Below(20)) {
  case 0: return V{0, 0, 0};
  case 1: return Scaled(RandomDirection(r), std::ldexp(1.0, static_cast<int>(r.Below(1000)) - 500));
  case 2: return Scaled(RandomDirection(r), 0x1p-1070);
  default: return RandomDirection(r);
  }
}

} // namespace

int main(int argc, char **argv) {
  const long generated = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 4000;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The shader's own edge cases, each with invert off and on.
  const struct {
    double ior;
    V n, d;
  } cases[] = {
      {1.6, {0, 0, 1}, {0, 0, -1}},  {1.6, {0, 0, -1}, {0, 0, -1}}, {1.6, {0, 0, 5}, {0, 0, -3}},
      {1.6, {1, 0, 0}, {0, 0, -1}},  {1.6, {0, 0, 0}, {0, 0, -1}},  {1.6, {0, 0, 1}, {0, 0, 0}},
      {-1.6, {0, 0, 1}, {0, 0, -1}}, {1.5, {0, 0, 1}, {0, 0, -1}},  {2, {0, 0, 1}, {0, 0, -1}},
      {1, {0, 0, 1}, {0, 0, -1}},    {1, {1, 0, 0}, {0, 0, -1}},    {0, {0, 0, 1}, {0, 0, -1}},
      {0.75, {0, 1, 0.1}, {0, 0, -1}}, {1.0 / 1.33, {0, 0.7, 0.7}, {0, 0, -1}},
      {1e20, {0, 0, 1}, {0, 0, -1}}, {inf, {0, 0, 1}, {0, 0, -1}},  {nan, {0, 0, 1}, {0, 0, -1}},
      {1.6, {nan, 0, 1}, {0, 0, -1}}, {1.6, {0, 0, 1}, {inf, 0, -1}}, {1.6, {3, 4, 0}, {-4, 3, 0}},
      {1.6, {0x1.a5a52e8137c64p-2, -0x1.a1554a6cc83bcp-2, -0x1.82f8caca14cf4p-2},
       {-0x1.c871bdce31021p-2, -0x1.633c1da61e79cp-2, -0x1.c8f221b41918dp-4}},
  };
  for (const auto &c : cases)
    for (int invert = 0; invert < 2; ++invert) Line(c.ior, invert, c.n, c.d);
  std::printf("0x1.99999ap+0 0 none\n0x1.99999ap+0 1 none\n");

  Random r{20261218};
  for (long i = 0; i < generated; ++i) {
    const double ior = RandomIndex(r);
    const int invert = static_cast<int>(r.Below(2));
    if (r.Below(50) == 0) {
      std::printf("%a %d none\n", ior, invert);
      continue;
    }
    const V n = RandomVector(r);
    const V d = r.Below(4) == 0 ? NearlyPerpendicular(r, RandomDirection(r)) : RandomVector(r);
    Line(ior, invert, r.Below(4) == 0 ? NearlyPerpendicular(r, d) : n, d);
  }
  return 0;
}
