/*
 * Checks what a check's own process was given, the id first, then the handle and token, which must
 * both be there before they are dereferenced for RunCheckInChild.
 */
#include "validate/runners/child_entry.h"

#include "support/quote.h"
#include "validate/checks/all_checks.h"

namespace orvane {

int RunChildCheck(const ChildCheck &child, const CheckOptions &options) {
  const Check *check = FindCheck(child.id);
  if (check == nullptr) throw ValidateSetupError("--run-check: no check is called " + Quote(child.id));
  if (!child.result_handle || !child.result_token)
    throw ValidateSetupError("--run-check needs --result-handle and --result-token");
  return RunCheckInChild(*check, options, *child.result_handle, *child.result_token);
}

} // namespace orvane
