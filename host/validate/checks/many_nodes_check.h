// The check of many nodes rendering at once, each with an index and an invert
// switch of its own, their Output called from many threads while other
// nodes come and go: every grey must be the one its node gives alone.
#ifndef ORVANE_HOST_VALIDATE_CHECKS_MANY_NODES_CHECK_H
#define ORVANE_HOST_VALIDATE_CHECKS_MANY_NODES_CHECK_H

#include <vector>

#include "validate/model/check.h"

namespace orvane {

const std::vector<Check> &ManyNodesChecks();

} // namespace orvane

#endif
