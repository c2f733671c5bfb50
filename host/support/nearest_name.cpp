#include "support/nearest_name.h"

#include <algorithm>
#include <cstdint>

#include "support/ascii_case.h"
#include "support/quote.h"

namespace orvane {

namespace {

// The longest name typed that is looked for: the distance costs the product
// of the two lengths.
constexpr size_t kLongestTyped = 64;

// The name as it is compared: without its leading dashes, its ASCII letters
// in lower case (a name typed with caps lock on is still close).
std::string Compared(const std::string &name) {
  const size_t start = name.find_first_not_of('-');
  return AsciiLower(start == std::string::npos ? std::string() : name.substr(start));
}

} // namespace

size_t EditDistance(const std::string &a, const std::string &b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

std::string DidYouMean(const std::string &typed, const std::vector<std::string> &names) {
  const std::string core = Compared(typed);
  if (core.size() < 2 || core.size() > kLongestTyped) return "";
  const std::string *best = nullptr;
  size_t best_distance = SIZE_MAX;
  bool tied = false;
  for (const std::string &name : names) {
    const std::string wanted = Compared(name);
    const size_t distance = wanted.rfind(core, 0) == 0 ? 0 : EditDistance(core, wanted);
    if (distance * 3 > wanted.size() || distance > best_distance) continue;
    tied = distance == best_distance;
    if (!tied) {
      best = &name;
      best_distance = distance;
    }
  }
  return best == nullptr || tied ? "" : "; did you mean " + Quote(*best) + "?";
}

} // namespace orvane
