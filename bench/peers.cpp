// Three peers' dielectric Fresnel and the arithmetic floor, built with the
// module's arithmetic flags.
#include <cmath>

#include "bench_cases.h"
#include "c4d_api.h"

namespace orvane::bench {

namespace {

// The front end every peer shares with the shader: normalise the ray and the
// normal, turn the normal toward the viewer, normalise it again; the cosine
// of incidence.
double Cosine(const OrvChannelData &sample) {
  const ChannelData &cd = *ApiRecord(&sample);
  const LVector D = !cd.vd->ray->v;
  const LVector N = !cd.vd->bumpn;
  const LReal facing = N * (-D);
  const LVector T = N * (facing < 0.0 ? -1.0 : facing > 0.0 ? 1.0 : 0.0);
  return (-D) * !T;
}

} // namespace

// Cook and Torrance's form: c = |cos|, g = sqrt(eta^2 - 1 + c^2),
// A = (g - c) / (g + c), B = (c(g + c) - 1) / (c(g - c) + 1),
// R = A^2 (1 + B^2) / 2, and 1 under total internal reflection.
float PeerCookTorrance(const OrvChannelData &cd, double eta_squared) {
  const double c = std::fabs(Cosine(cd));
  const double g_squared = eta_squared - 1.0 + c * c;
  if (g_squared < 0.0) return 1.0f;
  const double g = std::sqrt(g_squared);
  const double a = (g - c) / (g + c);
  const double b = (c * (g + c) - 1.0) / (c * (g - c) + 1.0);
  return static_cast<float>(0.5 * a * a * (1.0 + b * b));
}

// Snell's law and the amplitude coefficients: sin t = sin i / eta,
// cos t = sqrt(1 - sin^2 t), r_s and r_p from the cosines, R their mean
// square.
float PeerSnell(const OrvChannelData &cd, double eta) {
  const double cos_i = std::fabs(Cosine(cd));
  const double sin_t = std::sqrt(std::fmax(0.0, 1.0 - cos_i * cos_i)) / eta;
  if (sin_t >= 1.0) return 1.0f;
  const double cos_t = std::sqrt(1.0 - sin_t * sin_t);
  const double rs = (cos_i - eta * cos_t) / (cos_i + eta * cos_t);
  const double rp = (eta * cos_i - cos_t) / (eta * cos_i + cos_t);
  return static_cast<float>(0.5 * (rs * rs + rp * rp));
}

// Schlick's approximation: R0 + (1 - R0)(1 - c)^5.
float PeerSchlick(const OrvChannelData &cd, double eta) {
  const double c = std::fabs(Cosine(cd));
  const double r0 = ((eta - 1.0) / (eta + 1.0)) * ((eta - 1.0) / (eta + 1.0));
  const double m = 1.0 - c;
  const double m2 = m * m;
  return static_cast<float>(r0 + (1.0 - r0) * (m2 * m2 * m));
}

__attribute__((noinline)) float PeerPlain(const OrvChannelData &sample, double ior_squared, bool invert) {
  const ChannelData &cd = *ApiRecord(&sample);
  const LVector D = !cd.vd->ray->v;
  const LVector N = !cd.vd->bumpn;
  const LVector T = N * ((N * (-D)) > 0.0 ? 1.0 : (N * (-D)) < 0.0 ? -1.0 : 0.0);
  const LVector U = !T;
  const double c = (-D) * U;
  const double b = ior_squared - (1.0 - c * c);
  const double a = std::fabs(b);
  const double g = std::sqrt((a + b) * 0.5);
  const double k_squared = (a - b) * 0.5;
  const double p = c * ior_squared;
  const double rs = ((c - g) * (c - g) + k_squared) / ((c + g) * (c + g) + k_squared);
  const double rp = ((p - g) * (p - g) + k_squared) / ((p + g) * (p + g) + k_squared);
  const double r = (rs + rp) * 0.5;
  return static_cast<float>(invert ? 1.0 - r : r);
}

__attribute__((noinline)) double LatencyFloor(double start, double carried) {
  double x = start + carried * 0.0;
  x = 1.0 / __builtin_sqrt(x);
  x = 1.0 / __builtin_sqrt(x + 0.5);
  x = (x + 1.0) / (1.0 + __builtin_sqrt(x + 1.5));
  return x;
}

double Floor(const FloorInputs &in) {
  double sum = 0.0;
  for (const double square : in.squares) sum += __builtin_sqrt(square);
  for (int i = 0; i < 5; ++i) sum += in.dividends[i] / in.divisors[i];
  return sum;
}

} // namespace orvane::bench
