/*
 * Draws a curve table onto an image in memory with cairo and returns it encoded as PNG. CurvePng
 * sets up the surface and the page's scale, then has the grid, the labels and the curves drawn in
 * that order, later strokes covering earlier ones. The drawing functions share one cairo context,
 * whose colour, line width, font size and dash stay set until changed, so each relies on what ran
 * before it.
 */
#include "render/curve_cairo.h"

#include <cmath>

#include "render/cairo_library.h"
#include "render/curve_layout.h"
#include "render/ior_label.h"
#include "runtime/host_error.h"

namespace orvane {

namespace {

using namespace curve_layout;

// Cairo's writer into memory.
cairo_status_t AppendBytes(void *closure, const unsigned char *data, unsigned int length) {
  // The closure is the string CurvePng passes; cairo may call this several times, and each piece
  // is added at the end.
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Text at (x, y), aligned by the share of its width and height before it.
void Text(const CairoLibrary &c, cairo_t *cr, double x, double y, const std::string &text, double align_x,
          double align_y) {
  cairo_text_extents_t extents;
  c.text_extents(cr, text.c_str(), &extents);
  // The bearings lead from the text's origin to its inked box, so subtracting them aligns the ink
  // itself. With x 100, width 20, x_bearing 1 and align_x 0.5 the origin is 89, and the ink spans
  // 90 to 110.
  c.move_to(cr, x - extents.width * align_x - extents.x_bearing,
            y - extents.height * align_y - extents.y_bearing);
  c.show_text(cr, text.c_str());
}

void Stroke(const CairoLibrary &c, cairo_t *cr, double x1, double y1, double x2, double y2) {
  c.move_to(cr, x1, y1);
  c.line_to(cr, x2, y2);
  // Stroking also empties the path, so the next line starts afresh.
  c.stroke(cr);
}

void DrawGridAndTicks(const CairoLibrary &c, cairo_t *cr) {
  c.set_line_width(cr, kLineWidth);
  c.set_font_size(cr, kTickFont);
  for (int angle = 0; angle <= 90; angle += kAngleStep) {
    c.set_source_rgb(cr, kGridGrey, kGridGrey, kGridGrey);
    Stroke(c, cr, X(angle), kTop, X(angle), kBottom);
    c.set_source_rgb(cr, 0, 0, 0);
    Stroke(c, cr, X(angle), kBottom, X(angle), kBottom + kTickLength);
    Text(c, cr, X(angle), kAngleLabelsTop, std::to_string(angle), 0.5, 0.0);
  }
  for (int tenth = 0; tenth <= kGreyTenths; ++tenth) {
    c.set_source_rgb(cr, kGridGrey, kGridGrey, kGridGrey);
    Stroke(c, cr, kLeft, Y(tenth / 10.0), kRight, Y(tenth / 10.0));
    c.set_source_rgb(cr, 0, 0, 0);
    Stroke(c, cr, kLeft - kTickLength, Y(tenth / 10.0), kLeft, Y(tenth / 10.0));
    Text(c, cr, kGreyLabelsRight, Y(tenth / 10.0), GreyTickLabel(tenth), 1.0, 0.5);
  }
  // The frame is stroked in the black left by the last tick, over the ends of the grid lines.
  c.rectangle(cr, kLeft, kTop, kRight - kLeft, kBottom - kTop);
  c.stroke(cr);
}

void DrawLabels(const CairoLibrary &c, cairo_t *cr) {
  c.set_font_size(cr, kAxisFont);
  Text(c, cr, (kLeft + kRight) / 2, kAngleAxisTop, kAngleAxis, 0.5, 0.0);
  c.save(cr);
  c.translate(cr, kGreyAxisCentre, (kTop + kBottom) / 2);
  // A quarter turn to the left makes the text read upwards, centred on the translated origin. The
  // restore below undoes both steps, or the title would be turned as well.
  c.rotate(cr, -M_PI / 2);
  Text(c, cr, 0, 0, kGreyAxis, 0.5, 0.5);
  c.restore(cr);
  c.set_font_size(cr, kTitleFont);
  Text(c, cr, (kLeft + kRight) / 2, kTitleTop, kTitle, 0.5, 0.0);
}

void DrawCurvesAndLegend(const CairoLibrary &c, cairo_t *cr, const CurveTable &table) {
  c.set_font_size(cr, kLegendFont);
  c.set_line_width(cr, kCurveWidth);
  const size_t count = table.iors.size();
  for (size_t i = 0; i < count; ++i) {
    const CurveStyle style = StyleOf(i);
    c.set_source_rgb(cr, style.rgb[0], style.rgb[1], style.rgb[2]);
    // A count of 0 switches dashing off; otherwise the two numbers are the on and off lengths.
    c.set_dash(cr, style.dash, style.dash == nullptr ? 0 : 2, 0);
    for (size_t k = 0; k < table.angles.size(); ++k) {
      const double x = X(table.angles[k]), y = Y(table.greys[i][k]);
      if (k == 0)
        c.move_to(cr, x, y);
      else
        c.line_to(cr, x, y);
    }
    c.stroke(cr);
    Stroke(c, cr, kLegendLineLeft, LegendY(i, count), kLegendLineRight, LegendY(i, count));
    c.set_dash(cr, nullptr, 0, 0);
    c.set_source_rgb(cr, 0, 0, 0);
    Text(c, cr, kLegendTextLeft, LegendY(i, count), IorLabel(table.iors[i]), 0.0, 0.5);
  }
}

} // namespace

std::string CurvePng(const CurveTable &table, const CurveSize &size) {
  const CairoLibrary &c = Cairo();
  cairo_surface_t *surface = c.image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
  cairo_t *cr = c.create(surface);
  c.set_source_rgb(cr, 1, 1, 1);
  c.paint(cr);
  const Fit fit = FitTo(size.width, size.height);
  // The margins are in image pixels, so they are applied before the scale. An image of 380 by 480
  // gives scale 0.5, left 0 and top 120.
  c.translate(cr, fit.left, fit.top);
  c.scale(cr, fit.scale, fit.scale);
  c.select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  DrawGridAndTicks(c, cr);
  DrawLabels(c, cr);
  DrawCurvesAndLegend(c, cr, table);
  c.destroy(cr);
  c.surface_flush(surface);
  std::string bytes;
  cairo_status_t status = c.surface_status(surface);
  // A surface already in error is not written, and its own status is the one reported.
  if (status == CAIRO_STATUS_SUCCESS) status = c.surface_write_to_png_stream(surface, AppendBytes, &bytes);
  // The surface is released before the throw, so a failure does not leak it.
  c.surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw HostError(c.status_to_string(status));
  return bytes;
}

} // namespace orvane
