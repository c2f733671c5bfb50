// The greys a curve plot shows: one row per index, one column per angle.
#ifndef ORVANE_HOST_RENDER_CURVE_TABLE_H
#define ORVANE_HOST_RENDER_CURVE_TABLE_H

#include <vector>

namespace orvane {

struct CurveTable {
  std::vector<float> iors;
  std::vector<double> angles;            // degrees, 0 to 90
  std::vector<std::vector<float>> greys; // greys[ior][angle]
};

} // namespace orvane

#endif
