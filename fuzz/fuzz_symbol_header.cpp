// Symbol headers (c4d_symbols.h, description/NAME.h).
#include "fuzz_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace orvane;
  // The name must stay "fuzz": Read traps on a ResourceError naming another file.
  fuzz::Read([&] { ParseSymbolHeader("fuzz", fuzz::Text(data, size)); });
  return 0;
}
