/*
 * Builds the curve plot as the text of one SVG document. CurveSvg fits the page to the wanted size
 * through the viewBox, so the helpers work in page units throughout. Each helper returns a run of
 * closed groups, and their order in the text is the order of painting: grid, axes, labels, then
 * curves and legend. Strokes, fills and font sizes are mostly inherited from the enclosing group
 * or the root, so an element moved to another group can change its look.
 */
#include "render/curve_svg.h"

#include <cmath>

#include "render/curve_layout.h"
#include "render/ior_label.h"

namespace orvane {

namespace {

using namespace curve_layout;

// A coordinate as the file gives it: two decimals, enough for a point.
std::string At(double value) { return Formatted("%.2f", value); }

// A colour of the layout as #rrggbb.
std::string Hex(const double *rgb) {
  // Each share from 0 to 1 is rounded to the nearest of 255 steps: 0.12, 0.47, 0.71 become 31,
  // 120, 181, giving #1f78b5.
  return Formatted("#%02x%02x%02x", static_cast<unsigned>(std::lround(rgb[0] * 255)),
                   static_cast<unsigned>(std::lround(rgb[1] * 255)),
                   static_cast<unsigned>(std::lround(rgb[2] * 255)));
}

// The stroke attributes of a curve's style: its colour and any dashes.
std::string Stroke(const CurveStyle &style) {
  // The leading space lets the result follow an element's name directly.
  std::string attributes = " stroke=\"" + Hex(style.rgb) + "\"";
  if (style.dash != nullptr)
    attributes += " stroke-dasharray=\"" + At(style.dash[0]) + " " + At(style.dash[1]) + "\"";
  return attributes;
}

// The line has no stroke of its own and shows only inside a group that sets one.
std::string Line(double x1, double y1, double x2, double y2) {
  return "<line x1=\"" + At(x1) + "\" y1=\"" + At(y1) + "\" x2=\"" + At(x2) + "\" y2=\"" + At(y2) + "\"/>\n";
}

// Where text of a size stands against a point: its top there, or its middle.
// The baseline is moved by the font's own proportions (DejaVu Sans' capitals
// rise 0.73 of the size), since viewers read dominant-baseline differently.
enum class Align { Top, Middle };
// Moving down by the capitals' full height puts their top at the point, by half of it their
// middle: at size 12 that is 8.76 or 4.38.
double BaselineBelow(Align align, double size) { return (align == Align::Top ? 0.73 : 0.365) * size; }

// Text at (x, y), anchor "start", "middle" or "end".
std::string Text(double x, double y, const char *anchor, Align align, double size, const std::string &text) {
  // The size only places the baseline here; the enclosing group must set the same font-size. The
  // text goes in unescaped, so it must hold no XML markup characters.
  return "<text x=\"" + At(x) + "\" y=\"" + At(y + BaselineBelow(align, size)) + "\" text-anchor=\"" +
         anchor + "\">" + text + "</text>\n";
}

std::string Grid() {
  const double grey[3] = {kGridGrey, kGridGrey, kGridGrey};
  std::string svg = "<g stroke=\"" + Hex(grey) + "\" stroke-width=\"" + At(kLineWidth) + "\">\n";
  for (int angle = 0; angle <= 90; angle += kAngleStep) svg += Line(X(angle), kTop, X(angle), kBottom);
  for (int tenth = 0; tenth <= kGreyTenths; ++tenth)
    svg += Line(kLeft, Y(tenth / 10.0), kRight, Y(tenth / 10.0));
  return svg + "</g>\n";
}

std::string AxesAndTicks() {
  // Without fill none the frame's rectangle would inherit the root's black and cover the grid.
  std::string svg = "<g stroke=\"#000000\" stroke-width=\"" + At(kLineWidth) + "\" fill=\"none\">\n";
  for (int angle = 0; angle <= 90; angle += kAngleStep)
    svg += Line(X(angle), kBottom, X(angle), kBottom + kTickLength);
  for (int tenth = 0; tenth <= kGreyTenths; ++tenth)
    svg += Line(kLeft - kTickLength, Y(tenth / 10.0), kLeft, Y(tenth / 10.0));
  svg += "<rect x=\"" + At(kLeft) + "\" y=\"" + At(kTop) + "\" width=\"" + At(kRight - kLeft) +
         "\" height=\"" + At(kBottom - kTop) + "\"/>\n";
  return svg + "</g>\n";
}

std::string Labels() {
  std::string svg = "<g font-size=\"" + At(kTickFont) + "\">\n";
  for (int angle = 0; angle <= 90; angle += kAngleStep)
    svg += Text(X(angle), kAngleLabelsTop, "middle", Align::Top, kTickFont, std::to_string(angle));
  for (int tenth = 0; tenth <= kGreyTenths; ++tenth)
    svg += Text(kGreyLabelsRight, Y(tenth / 10.0), "end", Align::Middle, kTickFont, GreyTickLabel(tenth));
  svg += "</g>\n<g font-size=\"" + At(kAxisFont) + "\">\n";
  svg += Text((kLeft + kRight) / 2, kAngleAxisTop, "middle", Align::Top, kAxisFont, kAngleAxis);
  const std::string centre = At(kGreyAxisCentre) + " " + At((kTop + kBottom) / 2);
  // The turn also turns the axes: y now points right on the page, so the baseline shift centres
  // the letters across the line at x 22.
  svg += "<text transform=\"translate(" + centre + ") rotate(-90)\" y=\"" +
         At(BaselineBelow(Align::Middle, kAxisFont)) + "\" text-anchor=\"middle\">" + kGreyAxis + "</text>\n";
  svg += "</g>\n<g font-size=\"" + At(kTitleFont) + "\">\n";
  svg += Text((kLeft + kRight) / 2, kTitleTop, "middle", Align::Top, kTitleFont, kTitle);
  return svg + "</g>\n";
}

std::string CurvesAndLegend(const CurveTable &table) {
  // A polyline is filled as if closed unless told otherwise, so fill none keeps the curves from
  // becoming black shapes.
  std::string svg = "<g fill=\"none\" stroke-width=\"" + At(kCurveWidth) + "\">\n";
  const size_t count = table.iors.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string stroke = Stroke(StyleOf(i));
    svg += "<polyline" + stroke + " points=\"";
    // Points are x,y pairs parted by spaces; angle 0 with grey 0 gives 78.00,404.00, inside the
    // frame by the inset.
    for (size_t k = 0; k < table.angles.size(); ++k)
      svg += (k == 0 ? "" : " ") + At(X(table.angles[k])) + "," + At(Y(table.greys[i][k]));
    svg += "\"/>\n";
    // Up to 17 curves stand 24 apart; with 18 the spacing drops to 412 / 18, about 22.9.
    const std::string y = At(LegendY(i, count));
    svg += "<line" + stroke + " x1=\"" + At(kLegendLineLeft) + "\" y1=\"" + y + "\" x2=\"" +
           At(kLegendLineRight) + "\" y2=\"" + y + "\"/>\n";
  }
  // The labels need a second group, since letters under fill none would not show.
  svg += "</g>\n<g font-size=\"" + At(kLegendFont) + "\">\n";
  for (size_t i = 0; i < count; ++i)
    svg += Text(kLegendTextLeft, LegendY(i, count), "start", Align::Middle, kLegendFont,
                IorLabel(table.iors[i]));
  return svg + "</g>\n";
}

} // namespace

std::string CurveSvg(const CurveTable &table, const CurveSize &size) {
  const int width = size.width, height = size.height;
  // The view's box in the page's units: the page, and the margins the fit
  // leaves around it.
  const Fit fit = FitTo(width, height);
  // The box starts at minus the margin, turned into page units: 1520 by 480 has scale 1 and left
  // 380, so it is -380 0 1520.00 480.00. Subtracting from 0.0 rather than negating keeps a zero
  // margin from printing as -0.
  const std::string box = Formatted("%.6g %.6g ", (0.0 - fit.left) / fit.scale, (0.0 - fit.top) / fit.scale) +
                          At(width / fit.scale) + " " + At(height / fit.scale);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + At(width) + "\" height=\"" + At(height) +
         "\" viewBox=\"" + box + "\" font-family=\"DejaVu Sans, sans-serif\" fill=\"#000000\">\n";
  svg += "<title>" + std::string(kTitle) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  // SVG paints in document order, so the curves must come last to lie over the grid and frame.
  svg += Grid() + AxesAndTicks() + Labels() + CurvesAndLegend(table);
  return svg + "</svg>\n";
}

} // namespace orvane
