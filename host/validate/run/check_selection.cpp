#include "validate/run/check_selection.h"

#include <algorithm>
#include <string>

#include "support/nearest_name.h"
#include "support/quote.h"
#include "support/splitmix.h"
#include "validate/checks/all_checks.h"
#include "validate/run/skip_entries.h"

namespace orvane {

namespace {

// An unknown id is answered with the one id it is close to, if there is
// one, and else pointed to the list; where names what gave it ("--only",
// "--skip", "FILE:3").
void RequireKnown(const std::string &id, const std::string &where) {
  if (FindCheck(id) != nullptr) return;
  std::vector<std::string> known;
  for (const Check &check : AllChecks()) known.push_back(check.id);
  const std::string nearest = DidYouMean(id, known);
  throw ValidateSetupError(where + ": no check is called " + Quote(id) +
                           (nearest.empty() ? " (see --list)" : nearest));
}

bool Contains(const std::vector<std::string> &ids, const char *id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Each check left out once, with its reason: an id given again keeps the
// reason one of its entries gives, and two entries that give it different
// reasons are refused.
std::vector<SkipEntry> MergedSkips(const std::vector<SkipEntry> &entries) {
  std::vector<SkipEntry> merged;
  for (const SkipEntry &entry : entries) {
    RequireKnown(entry.id, entry.where);
    const auto same = std::find_if(merged.begin(), merged.end(),
                                   [&](const SkipEntry &kept) { return kept.id == entry.id; });
    if (same == merged.end())
      merged.push_back(entry);
    else if (same->reason.empty())
      same->reason = entry.reason, same->where = entry.where;
    else if (!entry.reason.empty() && entry.reason != same->reason)
      throw ValidateSetupError(entry.where + ": " + Quote(entry.id) + " is left out with another reason by " +
                               same->where);
  }
  return merged;
}

} // namespace

Selection SelectChecks(const ValidateRequest &request) {
  for (const std::string &id : request.only) RequireKnown(id, "--only");
  const std::vector<SkipEntry> skips = MergedSkips(SkipEntries(request));
  Selection selection;
  for (const Check &check : AllChecks()) {
    const bool in_strictness = !request.only.empty() || check.level <= request.options.strictness;
    if (!in_strictness || !(request.only.empty() || Contains(request.only, check.id))) continue;
    const auto skip = std::find_if(skips.begin(), skips.end(),
                                   [&](const SkipEntry &entry) { return entry.id == check.id; });
    if (skip == skips.end())
      selection.run.push_back(&check);
    else if (!skip->reason.empty())
      selection.left_out.push_back(LeftOut{&check, skip->reason});
  }
  std::vector<const Check *> &run = selection.run;
  if (run.empty()) throw ValidateSetupError("the selection leaves no check to run");
  if (request.options.strictness >= 10) {
    SplitMix64 random{request.options.seed};
    for (size_t i = run.size() - 1; i > 0; --i) std::swap(run[i], run[random.Below(i + 1)]);
  }
  return selection;
}

void ListChecks(const ValidateRequest &request, std::FILE *out) {
  // What a run with the same options runs, in its order.
  for (const Check *check : SelectChecks(request).run)
    std::fprintf(out, "%-22s %2d  %s\n", check->id, check->level, check->title);
}

} // namespace orvane
