#include "render/curve.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "render/preview.h"
#include "runtime/render_records.h"
#include "runtime/shader_node.h"
#include "support/numbers.h"
#include "support/output_file.h"

namespace orvane {

namespace {

constexpr double kWidth = 760, kHeight = 480;
constexpr double kLeft = 72, kRight = 600, kTop = 44, kBottom = 410;

std::string Number(double value, const char *format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool EndsWith(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Cairo's writer into memory.
cairo_status_t AppendBytes(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

double X(double angle) { return kLeft + (kRight - kLeft) * angle / 90.0; }
double Y(double grey) { return kBottom - (kBottom - kTop) * grey; }

void Text(cairo_t *cr, double x, double y, const std::string &text, double align_x, double align_y) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_move_to(cr, x - extents.width * align_x - extents.x_bearing,
                y - extents.height * align_y - extents.y_bearing);
  cairo_show_text(cr, text.c_str());
}

void Draw(cairo_t *cr, const CurveTable &table) {
  static const double colours[][3] = {{0.12, 0.47, 0.71}, {0.85, 0.37, 0.01}, {0.17, 0.63, 0.17},
                                      {0.84, 0.15, 0.16}, {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29},
                                      {0.89, 0.47, 0.76}, {0.50, 0.50, 0.50}};
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // Grid and ticks.
  cairo_set_line_width(cr, 1);
  cairo_set_font_size(cr, 12);
  for (int angle = 0; angle <= 90; angle += 10) {
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_move_to(cr, X(angle), kTop);
    cairo_line_to(cr, X(angle), kBottom);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, X(angle), kBottom);
    cairo_line_to(cr, X(angle), kBottom + 5);
    cairo_stroke(cr);
    Text(cr, X(angle), kBottom + 9, std::to_string(angle), 0.5, 0.0);
  }
  for (int tenth = 0; tenth <= 10; ++tenth) {
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_move_to(cr, kLeft, Y(tenth / 10.0));
    cairo_line_to(cr, kRight, Y(tenth / 10.0));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, kLeft - 5, Y(tenth / 10.0));
    cairo_line_to(cr, kLeft, Y(tenth / 10.0));
    cairo_stroke(cr);
    Text(cr, kLeft - 9, Y(tenth / 10.0), Number(tenth / 10.0, "%.1f"), 1.0, 0.5);
  }
  cairo_rectangle(cr, kLeft, kTop, kRight - kLeft, kBottom - kTop);
  cairo_stroke(cr);
  // Labels.
  cairo_set_font_size(cr, 14);
  Text(cr, (kLeft + kRight) / 2, kBottom + 32, "angle of incidence (degrees)", 0.5, 0.0);
  cairo_save(cr);
  cairo_translate(cr, 22, (kTop + kBottom) / 2);
  cairo_rotate(cr, -M_PI / 2);
  Text(cr, 0, 0, "reflectance", 0.5, 0.5);
  cairo_restore(cr);
  cairo_set_font_size(cr, 16);
  Text(cr, (kLeft + kRight) / 2, 14, "Fresnel reflectance of a dielectric", 0.5, 0.0);
  // Curves and legend.
  cairo_set_font_size(cr, 13);
  cairo_set_line_width(cr, 2);
  for (size_t i = 0; i < table.iors.size(); ++i) {
    const double *c = colours[i % 8];
    cairo_set_source_rgb(cr, c[0], c[1], c[2]);
    for (size_t k = 0; k < table.angles.size(); ++k) {
      const double x = X(table.angles[k]), y = Y(table.greys[i][k]);
      if (k == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
    const double y = kTop + 12 + 24.0 * static_cast<double>(i);
    cairo_move_to(cr, kRight + 20, y);
    cairo_line_to(cr, kRight + 50, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, kRight + 58, y, "n = " + Number(table.iors[i], "%.6g"), 0.0, 0.5);
  }
}

} // namespace

std::vector<float> DefaultCurveIors() { return {1.0f, 1.33f, 1.5f, 1.6f, 2.42f}; }

CurveTable SampleCurves(Module &module, const std::vector<float> &iors) {
  const RegisteredShader &shader = module.FirstShader();
  const int32_t ior_id = shader.ParameterNamed("FRESNEL_IOR", ParameterType::Real).id;
  CurveTable table;
  table.iors = iors;
  for (int half = 0; half <= 180; ++half) table.angles.push_back(half * 0.5);
  for (const float ior : iors) {
    const std::shared_ptr<ShaderNode> node = module.NewNode(shader.id);
    node->SetReal(ior_id, ior);
    node->InitRender();
    std::vector<float> greys;
    for (const double angle : table.angles) {
      const double theta = angle * M_PI / 180.0;
      const SampleRecords sample(OrvLVector{0, 0, 1}, OrvLVector{std::sin(theta), 0, -std::cos(theta)});
      greys.push_back(node->Output(sample.channel).x);
    }
    node->FreeRender();
    table.greys.push_back(std::move(greys));
  }
  return table;
}

std::string CurveCsv(const CurveTable &table) {
  std::string csv = "angle";
  for (const float ior : table.iors) csv += ",n=" + FormatNumber(ior);
  csv += '\n';
  for (size_t k = 0; k < table.angles.size(); ++k) {
    csv += FormatNumber(table.angles[k]);
    for (const std::vector<float> &greys : table.greys) csv += "," + FormatNumber(greys[k]);
    csv += '\n';
  }
  return csv;
}

void WriteCurvePlot(const CurveTable &table, const std::string &path) {
  const bool svg = EndsWith(path, ".svg");
  if (!svg && !EndsWith(path, ".png"))
    throw HostError("cannot write " + path + ": the plot is written as .png or .svg");
  // The plot is drawn into memory, then written whole or not at all.
  std::string bytes;
  cairo_surface_t *surface = svg ? cairo_svg_surface_create_for_stream(AppendBytes, &bytes, kWidth, kHeight)
                                 : cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kWidth),
                                                              static_cast<int>(kHeight));
  cairo_t *cr = cairo_create(surface);
  Draw(cr, table);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS && !svg)
    status = cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw HostError("cannot write " + path + ": " + cairo_status_to_string(status));
  WriteOutputFile(path, bytes);
}

} // namespace orvane
