#include "cli/ior_warning.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "shader/fresnel_shader.h"
#include "support/numbers.h"

namespace orvane {

void WarnOfIorsOutsideLimits(const RegisteredShader &shader, const std::vector<float> &iors) {
  static bool warned = false;
  if (warned) return;
  // Each index outside once, as the help would print it back.
  std::vector<std::string> outside;
  for (const float ior : iors) {
    const std::string text = FormatFloat(ior);
    if (IorOutsideLimits(shader, ior) && std::find(outside.begin(), outside.end(), text) == outside.end())
      outside.push_back(text);
  }
  if (outside.empty()) return;
  warned = true;
  // The first few by name, the rest counted: a list of thousands makes no
  // line a reader reads.
  constexpr size_t kNamed = 16;
  const size_t named = std::min(outside.size(), kNamed);
  std::string names;
  for (size_t i = 0; i < named; ++i)
    names += (i == 0 ? "" : i + 1 == outside.size() ? " and " : ", ") + outside[i];
  if (outside.size() > named) names += " and " + std::to_string(outside.size() - named) + " more";
  const bool one = outside.size() == 1;
  std::fprintf(stderr, "orvane-host: warning: the %s %s %s outside %s; %s shaded as given\n",
               one ? "index" : "indices", names.c_str(), one ? "is" : "are", IorLimitsText(shader).c_str(),
               one ? "it is" : "they are");
}

} // namespace orvane
