// The curve plot as a PNG image, drawn by cairo with the system's DejaVu
// Sans. Built only where cairo is available.
#ifndef ORVANE_HOST_RENDER_CURVE_CAIRO_H
#define ORVANE_HOST_RENDER_CURVE_CAIRO_H

#include <string>

#include "render/curve_layout.h"
#include "render/curve_table.h"

namespace orvane {

// The PNG file's bytes, size's pixels, the page scaled to fit; HostError
// when cairo fails.
std::string CurvePng(const CurveTable &table, const CurveSize &size);

} // namespace orvane

#endif
