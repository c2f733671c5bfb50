// What info prints of a module's imports: read from its file, one line for
// each library it links and each function it imports, or one saying it
// imports nothing.
#ifndef ORVANE_HOST_CLI_IMPORT_LINES_H
#define ORVANE_HOST_CLI_IMPORT_LINES_H

#include <string>
#include <vector>

namespace orvane {

// "module imports nothing", or "module links libc.so.6" and "module imports
// malloc from libc.so.6" lines, in the file's order. Throws HostError naming
// the file when its imports cannot be read.
std::vector<std::string> ImportLines(const std::string &module_path);

} // namespace orvane

#endif
