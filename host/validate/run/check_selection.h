// Which checks a validation run takes, and in what order, and the list
// that shows them without running any.
#ifndef ORVANE_HOST_VALIDATE_RUN_CHECK_SELECTION_H
#define ORVANE_HOST_VALIDATE_RUN_CHECK_SELECTION_H

#include <cstdio>
#include <vector>

#include "validate/model/check.h"
#include "validate/model/validate_request.h"

namespace orvane {

// The checks the request selects, in the order they run: by strictness, then
// --only and --skip; shuffled by the seed at strictness 10.
// ValidateSetupError for an unknown id or a selection that leaves nothing.
std::vector<const Check *> SelectChecks(const ValidateRequest &request);

// One line per check the request selects (SelectChecks), in the order a run
// takes them: id, level, title. ValidateSetupError as SelectChecks gives.
void ListChecks(const ValidateRequest &request, std::FILE *out);

} // namespace orvane

#endif
