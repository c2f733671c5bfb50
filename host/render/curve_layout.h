// How a curve plot is laid out, for every writer of it (SVG, and PNG through
// cairo): the page, the plot's frame, where an angle and a grey fall, the
// grid, the texts and the curves' colours.
#ifndef ORVANE_HOST_RENDER_CURVE_LAYOUT_H
#define ORVANE_HOST_RENDER_CURVE_LAYOUT_H

#include <algorithm>
#include <cstddef>
#include <string>

#include "support/format.h"

namespace orvane::curve_layout {

constexpr double kWidth = 760, kHeight = 480;
// The frame of the plot, in points from the page's top left.
constexpr double kLeft = 72, kRight = 600, kTop = 44, kBottom = 410;

// How the page lies on a plot of another size: scaled by scale to fit it
// whichever way is tighter, and centred, its top left at (left, top) of the
// plot, as a preview's row lies in its image. The page's own size gives
// scale 1 at (0, 0).
struct Fit {
  double scale, left, top;
};
inline Fit FitTo(double width, double height) {
  const double scale = std::min(width / kWidth, height / kHeight);
  return Fit{scale, (width - kWidth * scale) / 2, (height - kHeight * scale) / 2};
}

// The plotted range lies this far inside the frame, so that a curve along
// an end of the range (n = 1 reflects nothing) is drawn beside the frame's
// line, not under it.
constexpr double kInset = 6;

// Where an angle (degrees, 0 to 90) and a grey (0 to 1) fall on the page.
inline double X(double angle) { return kLeft + kInset + (kRight - kLeft - 2 * kInset) * angle / 90.0; }
inline double Y(double grey) { return kBottom - kInset - (kBottom - kTop - 2 * kInset) * grey; }

// Grid lines and ticks: every 10 degrees, every tenth of the grey.
constexpr int kAngleStep = 10;
constexpr int kGreyTenths = 10;
constexpr double kTickLength = 5;

// Texts, their sizes and places.
constexpr const char *kTitle = "Fresnel reflectance of a dielectric";
constexpr const char *kAngleAxis = "angle of incidence (degrees)";
constexpr const char *kGreyAxis = "reflectance";
constexpr double kTickFont = 12, kAxisFont = 14, kTitleFont = 16, kLegendFont = 13;
constexpr double kTitleTop = 14;                // the title's top
constexpr double kAngleLabelsTop = kBottom + 9; // the angles' tops
constexpr double kGreyLabelsRight = kLeft - 9;  // the greys' right ends
constexpr double kAngleAxisTop = kBottom + 32;  // the axis title's top
constexpr double kGreyAxisCentre = 22;          // the rotated title's centre
// The legend: one line per curve, the line's stroke then its label.
constexpr double kLegendLineLeft = kRight + 20, kLegendLineRight = kRight + 50;
constexpr double kLegendTextLeft = kRight + 58;

constexpr double kGridGrey = 0.9; // the grid's grey; everything else black
constexpr double kCurveWidth = 2, kLineWidth = 1;

// The curves' colours, one per index, then again from the first with the
// next dash pattern: solid, dashed, dotted (on and off lengths in points).
constexpr double kColours[][3] = {{0.12, 0.47, 0.71}, {0.85, 0.37, 0.01}, {0.17, 0.63, 0.17},
                                  {0.84, 0.15, 0.16}, {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29},
                                  {0.89, 0.47, 0.76}, {0.50, 0.50, 0.50}};
constexpr size_t kColourCount = sizeof kColours / sizeof kColours[0];
constexpr double kDashes[][2] = {{0, 0}, {8, 4}, {2, 3}};
constexpr size_t kDashCount = sizeof kDashes / sizeof kDashes[0];
// A plot holds at most one curve of each look.
constexpr size_t kMostCurves = kColourCount * kDashCount;

// How curve i of a plot is stroked.
struct CurveStyle {
  const double *rgb;
  const double *dash; // on and off lengths, or null for a solid line
};
inline CurveStyle StyleOf(size_t curve) {
  const size_t pattern = curve / kColourCount % kDashCount;
  return CurveStyle{kColours[curve % kColourCount], pattern == 0 ? nullptr : kDashes[pattern]};
}

// The legend's line for curve i of count (at least 1): 24 points apart,
// closer where that many would run off the page.
inline double LegendY(size_t curve, size_t count) {
  const double spacing = std::min(24.0, (kHeight - kTop - 24) / static_cast<double>(count));
  return kTop + 12 + spacing * static_cast<double>(curve);
}

// The label of a grey tick; a curve's is its IorLabel.
inline std::string GreyTickLabel(int tenth) { return Formatted("%.1f", tenth / 10.0); }

} // namespace orvane::curve_layout

namespace orvane {

// The size of a plot: pixels for PNG, points for SVG, the page's own by
// default. The page is scaled to fit it (curve_layout::FitTo).
struct CurveSize {
  int width = static_cast<int>(curve_layout::kWidth);
  int height = static_cast<int>(curve_layout::kHeight);
};

} // namespace orvane

#endif
