// The curve plot as SVG, written by hand: axes, ticks, the curves as
// polylines, and every label and the legend as text elements, which a reader
// can edit and search. The same bytes on every platform.
#ifndef ORVANE_HOST_RENDER_CURVE_SVG_H
#define ORVANE_HOST_RENDER_CURVE_SVG_H

#include <string>

#include "render/curve_layout.h"
#include "render/curve_table.h"

namespace orvane {

// A plot of size's points, the page scaled to fit.
std::string CurveSvg(const CurveTable &table, const CurveSize &size = {});

} // namespace orvane

#endif
