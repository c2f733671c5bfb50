// Which checks a validation run takes, and in what order, and the list
// that shows them without running any.
#ifndef ORVANE_HOST_VALIDATE_RUN_CHECK_SELECTION_H
#define ORVANE_HOST_VALIDATE_RUN_CHECK_SELECTION_H

#include <cstdio>
#include <string>
#include <vector>

#include "validate/model/check.h"
#include "validate/model/validate_request.h"

namespace orvane {

// A check that the strictness or --only selects and --skip ID=REASON (or a
// line of --skip-from's file) leaves out, with the reason given for it. A
// check --skip names without a reason is left out of the selection as --only
// leaves out the others.
struct LeftOut {
  const Check *check;
  std::string reason;
};

struct Selection {
  // The checks the request runs, in the order they run: by strictness, then
  // --only and --skip; shuffled by the seed at strictness 10.
  std::vector<const Check *> run;
  // The checks it leaves out with a reason, in the table's order.
  std::vector<LeftOut> left_out;
};

// What the request selects. ValidateSetupError for an unknown id, naming the
// option or the file's line that gave it, for a check left out twice with
// two reasons, for a skip file that cannot be read (skip_entries.h), and for
// a selection that leaves nothing to run.
Selection SelectChecks(const ValidateRequest &request);

// One line per check the request runs (SelectChecks), in the order a run
// takes them: id, level, title. ValidateSetupError as SelectChecks gives.
void ListChecks(const ValidateRequest &request, std::FILE *out);

} // namespace orvane

#endif
