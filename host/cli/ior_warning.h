// The one warning a command gives about the indices it shades.
#ifndef ORVANE_HOST_CLI_IOR_WARNING_H
#define ORVANE_HOST_CLI_IOR_WARNING_H

#include <vector>

#include "runtime/registry.h"

namespace orvane {

// Says once per run, on standard error, which of the indices lie outside the
// limits the shader's description gives them: the host shades them as
// given, as the application does a value a script sets.
void WarnOfIorsOutsideLimits(const RegisteredShader &shader, const std::vector<float> &iors);

} // namespace orvane

#endif
