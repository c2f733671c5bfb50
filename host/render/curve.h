// Reflectance curves: the shader's grey against the angle of incidence, each
// point sampled through the module's Output.
#ifndef ORVANE_HOST_RENDER_CURVE_H
#define ORVANE_HOST_RENDER_CURVE_H

#include <string>
#include <vector>

#include "render/curve_layout.h"
#include "render/curve_table.h"
#include "runtime/module.h"

namespace orvane {

// The indices a curve plot shows when none are given.
std::vector<float> DefaultCurveIors();

// Samples the first shader the module registered at every half degree from 0
// to 90, one node per index, normal (0, 0, 1) and the ray coming in at the
// angle.
CurveTable SampleCurves(Module &module, const std::vector<float> &iors);

// The table as CSV: a header, then one row per angle.
std::string CurveCsv(const CurveTable &table);

// A plot with axes, ticks, labels and a legend, as SVG or as PNG; HostError
// naming the file when it cannot be written. PNG needs cairo
// (curve_cairo.h), which the Windows hosts have not.
void WriteCurveSvg(const CurveTable &table, const CurveSize &size, const std::string &path);
void WriteCurvePng(const CurveTable &table, const CurveSize &size, const std::string &path);

} // namespace orvane

#endif
