// The extension of this platform's modules, as the build names the module's
// file (ORVANE_MODULE_EXTENSION).
#include "loader/dynamic_library.h"

namespace orvane {

const char *DynamicLibrary::ModuleExtension() { return ORVANE_MODULE_EXTENSION; }

} // namespace orvane
