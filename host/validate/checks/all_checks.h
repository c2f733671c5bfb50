// The table of every check, each topic's table in the order they run below
// strictness 10, and a check found by its id.
#ifndef ORVANE_HOST_VALIDATE_CHECKS_ALL_CHECKS_H
#define ORVANE_HOST_VALIDATE_CHECKS_ALL_CHECKS_H

#include <string>
#include <vector>

#include "validate/model/check.h"

namespace orvane {

// Every check, generic ones of the contract and the lifecycle first, then
// those of the module's file, then many nodes rendering at once
// (many_nodes_check.h), then the ones that know the Fresnel shader, then
// those that judge its shading (shading_checks.h).
const std::vector<Check> &AllChecks();
const std::vector<Check> &LifecycleChecks();
const std::vector<Check> &ModuleFileChecks();
const std::vector<Check> &FresnelChecks();

// The check called id, or null.
const Check *FindCheck(const std::string &id);

} // namespace orvane

#endif
