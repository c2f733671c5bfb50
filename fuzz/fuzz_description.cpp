// Descriptions (description/NAME.res).
#include "fuzz_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace orvane;
  fuzz::Read([&] {
    const Description description = ParseDescription("fuzz", fuzz::Text(data, size),
                                                     fuzz::DescriptionSymbols(), "Xfresnel.h", "Xfresnel");
    // What is accepted keeps the rules: limits in order, no BOOL with limits.
    for (const Parameter &parameter : description.parameters) {
      if (parameter.min && parameter.max && *parameter.min > *parameter.max) __builtin_trap();
      if (parameter.type == ParameterType::Bool && (parameter.min || parameter.max || parameter.step))
        __builtin_trap();
    }
  });
  return 0;
}
