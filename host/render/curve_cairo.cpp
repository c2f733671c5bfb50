#include "render/curve_cairo.h"

#include <cairo.h>

#include <cmath>

#include "render/curve_layout.h"
#include "runtime/host_error.h"

namespace orvane {

namespace {

using namespace curve_layout;

// Cairo's writer into memory.
cairo_status_t AppendBytes(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Text at (x, y), aligned by the share of its width and height before it.
void Text(cairo_t *cr, double x, double y, const std::string &text, double align_x, double align_y) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_move_to(cr, x - extents.width * align_x - extents.x_bearing,
                y - extents.height * align_y - extents.y_bearing);
  cairo_show_text(cr, text.c_str());
}

void Stroke(cairo_t *cr, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

void DrawGridAndTicks(cairo_t *cr) {
  cairo_set_line_width(cr, kLineWidth);
  cairo_set_font_size(cr, kTickFont);
  for (int angle = 0; angle <= 90; angle += kAngleStep) {
    cairo_set_source_rgb(cr, kGridGrey, kGridGrey, kGridGrey);
    Stroke(cr, X(angle), kTop, X(angle), kBottom);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Stroke(cr, X(angle), kBottom, X(angle), kBottom + kTickLength);
    Text(cr, X(angle), kAngleLabelsTop, std::to_string(angle), 0.5, 0.0);
  }
  for (int tenth = 0; tenth <= kGreyTenths; ++tenth) {
    cairo_set_source_rgb(cr, kGridGrey, kGridGrey, kGridGrey);
    Stroke(cr, kLeft, Y(tenth / 10.0), kRight, Y(tenth / 10.0));
    cairo_set_source_rgb(cr, 0, 0, 0);
    Stroke(cr, kLeft - kTickLength, Y(tenth / 10.0), kLeft, Y(tenth / 10.0));
    Text(cr, kGreyLabelsRight, Y(tenth / 10.0), GreyTickLabel(tenth), 1.0, 0.5);
  }
  cairo_rectangle(cr, kLeft, kTop, kRight - kLeft, kBottom - kTop);
  cairo_stroke(cr);
}

void DrawLabels(cairo_t *cr) {
  cairo_set_font_size(cr, kAxisFont);
  Text(cr, (kLeft + kRight) / 2, kAngleAxisTop, kAngleAxis, 0.5, 0.0);
  cairo_save(cr);
  cairo_translate(cr, kGreyAxisCentre, (kTop + kBottom) / 2);
  cairo_rotate(cr, -M_PI / 2);
  Text(cr, 0, 0, kGreyAxis, 0.5, 0.5);
  cairo_restore(cr);
  cairo_set_font_size(cr, kTitleFont);
  Text(cr, (kLeft + kRight) / 2, kTitleTop, kTitle, 0.5, 0.0);
}

void DrawCurvesAndLegend(cairo_t *cr, const CurveTable &table) {
  cairo_set_font_size(cr, kLegendFont);
  cairo_set_line_width(cr, kCurveWidth);
  const size_t count = table.iors.size();
  for (size_t i = 0; i < count; ++i) {
    const CurveStyle style = StyleOf(i);
    cairo_set_source_rgb(cr, style.rgb[0], style.rgb[1], style.rgb[2]);
    cairo_set_dash(cr, style.dash, style.dash == nullptr ? 0 : 2, 0);
    for (size_t k = 0; k < table.angles.size(); ++k) {
      const double x = X(table.angles[k]), y = Y(table.greys[i][k]);
      if (k == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
    Stroke(cr, kLegendLineLeft, LegendY(i, count), kLegendLineRight, LegendY(i, count));
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, kLegendTextLeft, LegendY(i, count), CurveLabel(table.iors[i]), 0.0, 0.5);
  }
}

} // namespace

std::string CurvePng(const CurveTable &table, const CurveSize &size) {
  const int width = size.width, height = size.height;
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const Fit fit = FitTo(width, height);
  cairo_translate(cr, fit.left, fit.top);
  cairo_scale(cr, fit.scale, fit.scale);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  DrawGridAndTicks(cr);
  DrawLabels(cr);
  DrawCurvesAndLegend(cr, table);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::string bytes;
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS)
    status = cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw HostError(cairo_status_to_string(status));
  return bytes;
}

} // namespace orvane
