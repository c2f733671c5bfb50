/*
 * Joins the topics' tables into one list, built on the first call and kept, which the lookup by id
 * then scans.
 */
#include "validate/checks/all_checks.h"

#include "validate/checks/many_nodes_check.h"
#include "validate/checks/shading_checks.h"

namespace orvane {

const std::vector<Check> &AllChecks() {
  static const std::vector<Check> checks = [] {
    // A copy, so the appends below leave the lifecycle table itself unchanged.
    std::vector<Check> all = LifecycleChecks();
    all.insert(all.end(), ModuleFileChecks().begin(), ModuleFileChecks().end());
    all.insert(all.end(), ManyNodesChecks().begin(), ManyNodesChecks().end());
    all.insert(all.end(), FresnelChecks().begin(), FresnelChecks().end());
    all.insert(all.end(), ShadingChecks().begin(), ShadingChecks().end());
    return all;
  }();
  return checks;
}

// The pointer is into the static list, so callers must not free it; of two checks sharing an id,
// the earlier is found.
const Check *FindCheck(const std::string &id) {
  for (const Check &check : AllChecks())
    if (id == check.id) return &check;
  return nullptr;
}

} // namespace orvane
