#include "validate/run/check_selection.h"

#include <algorithm>
#include <string>

#include "support/nearest_name.h"
#include "support/quote.h"
#include "support/splitmix.h"
#include "validate/checks/all_checks.h"

namespace orvane {

namespace {

// An unknown id is answered with the one id it is close to, if there is
// one, and else pointed to the list.
void RequireKnown(const std::vector<std::string> &ids, const char *option) {
  for (const std::string &id : ids)
    if (FindCheck(id) == nullptr) {
      std::vector<std::string> known;
      for (const Check &check : AllChecks()) known.push_back(check.id);
      const std::string nearest = DidYouMean(id, known);
      throw ValidateSetupError(std::string(option) + ": no check is called " + Quote(id) +
                               (nearest.empty() ? " (see --list)" : nearest));
    }
}

bool Contains(const std::vector<std::string> &ids, const char *id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Whether a check's id is chosen by --only and --skip.
bool Chosen(const ValidateRequest &request, const Check &check) {
  return (request.only.empty() || Contains(request.only, check.id)) && !Contains(request.skip, check.id);
}

} // namespace

std::vector<const Check *> SelectChecks(const ValidateRequest &request) {
  RequireKnown(request.only, "--only");
  RequireKnown(request.skip, "--skip");
  std::vector<const Check *> selected;
  for (const Check &check : AllChecks()) {
    const bool in_strictness = !request.only.empty() || check.level <= request.options.strictness;
    if (in_strictness && Chosen(request, check)) selected.push_back(&check);
  }
  if (selected.empty()) throw ValidateSetupError("the selection leaves no check to run");
  if (request.options.strictness >= 10) {
    SplitMix64 random{request.options.seed};
    for (size_t i = selected.size() - 1; i > 0; --i) std::swap(selected[i], selected[random.Below(i + 1)]);
  }
  return selected;
}

void ListChecks(const ValidateRequest &request, std::FILE *out) {
  // What a run with the same options runs, in its order.
  for (const Check *check : SelectChecks(request))
    std::fprintf(out, "%-22s %2d  %s\n", check->id, check->level, check->title);
}

} // namespace orvane
