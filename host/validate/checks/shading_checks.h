// The checks that judge the shading itself: every grey against the host's
// own reference, bit for bit, and the laws of reflectance the greys obey,
// which tell a module built otherwise (another compiler, fused multiply-add,
// a changed constant) what it breaks.
#ifndef ORVANE_HOST_VALIDATE_CHECKS_SHADING_CHECKS_H
#define ORVANE_HOST_VALIDATE_CHECKS_SHADING_CHECKS_H

#include <string>
#include <vector>

#include "orvane_abi.h"
#include "validate/model/check.h"

namespace orvane {

const std::vector<Check> &ShadingChecks();

// The laws, one row each, held over constructed samples and the check's
// seeded ones; the fault names the first law broken with the samples line
// that shows it, and the other laws broken.
Verdict ObeysTheLaws(CheckContext &context);

// How a colour that is not the grey expected reads in a fault: the grey, or
// its three components when they differ, and how many units in the last
// place it lies from expected.
std::string SeenGrey(const OrvVector &seen, float expected);

} // namespace orvane

#endif
