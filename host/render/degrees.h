// Sines and cosines of angles in degrees, the same bits on every platform:
// made of IEEE additions and multiplications alone, not of a C library's sin
// and cos, which differ from one runtime to the next in the last place.
#ifndef ORVANE_HOST_RENDER_DEGREES_H
#define ORVANE_HOST_RENDER_DEGREES_H

namespace orvane {

struct SinCos {
  double sin, cos;
};

// sin x by its Taylor series to x^17: for |x| <= pi/4 the first term left
// out is below half an ulp. In Horner's order, the order it rounds in.
inline double SinSeries(double x) {
  const double x2 = x * x;
  return x + x * x2 *
                 (-1.0 / 6.0 +
                  x2 * (1.0 / 120.0 +
                        x2 * (-1.0 / 5040.0 +
                              x2 * (1.0 / 362880.0 + x2 * (-1.0 / 39916800.0 +
                                                           x2 * (1.0 / 6227020800.0 +
                                                                 x2 * (-1.0 / 1307674368000.0 +
                                                                       x2 * (1.0 / 355687428096000.0))))))));
}

// cos x by its Taylor series to x^16, for |x| <= pi/4 likewise.
inline double CosSeries(double x) {
  const double x2 = x * x;
  return 1.0 + x2 * (-1.0 / 2.0 +
                     x2 * (1.0 / 24.0 +
                           x2 * (-1.0 / 720.0 +
                                 x2 * (1.0 / 40320.0 + x2 * (-1.0 / 3628800.0 +
                                                             x2 * (1.0 / 479001600.0 +
                                                                   x2 * (-1.0 / 87178291200.0 +
                                                                         x2 * (1.0 / 20922789888000.0))))))));
}

// The sine and cosine of an angle from 0 to 90 degrees. Above 45 degrees the
// complement's series serve, so 0 and 90 give exact zeros and ones.
inline SinCos SinCosDegrees(double degrees) {
  constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
  if (degrees <= 45.0) {
    const double x = degrees * kRadiansPerDegree;
    return SinCos{SinSeries(x), CosSeries(x)};
  }
  const double x = (90.0 - degrees) * kRadiansPerDegree;
  return SinCos{CosSeries(x), SinSeries(x)};
}

// The tangent of an angle from 0 to 90 degrees (90 excluded).
inline double TanDegrees(double degrees) {
  const SinCos angle = SinCosDegrees(degrees);
  return angle.sin / angle.cos;
}

} // namespace orvane

#endif
