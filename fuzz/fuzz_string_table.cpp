// String tables, as the plug-in's own table and as a description's labels.
#include "fuzz_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace orvane;
  const std::string text = fuzz::Text(data, size);
  fuzz::Read([&] { ParseStringTable("fuzz", text, fuzz::DescriptionSymbols(), "c4d_symbols.h", ""); });
  fuzz::Read([&] { ParseStringTable("fuzz", text, fuzz::DescriptionSymbols(), "Xfresnel.h", "Xfresnel"); });
  return 0;
}
