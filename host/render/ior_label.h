// How a preview's sphere and a plot's curve are labelled: "n = " and the
// index of refraction, as the host prints a single-precision value.
#ifndef ORVANE_HOST_RENDER_IOR_LABEL_H
#define ORVANE_HOST_RENDER_IOR_LABEL_H

#include <string>

#include "support/numbers.h"

namespace orvane {

inline std::string IorLabel(float ior) { return "n = " + FormatFloat(ior); }

} // namespace orvane

#endif
