#include "validate/run/check_lines.h"

#include <cstdlib>

#include "process/standard_descriptors.h"
#include "support/output_file.h"

namespace orvane {

CheckLines::CheckLines(const ValidateRequest &request) {
  // A report on standard output has it to itself; the check lines go to
  // standard error then.
  const bool report_on_stdout = IsStandardOutput(request.json) || IsStandardOutput(request.junit);
  const int descriptor = report_on_stdout ? 2 : 1;
  file_ = report_on_stdout ? stderr : stdout;
#ifndef _WIN32
  // Colour where a terminal shows the lines and the user has not turned it
  // off (NO_COLOR set and not empty); the Windows console would need its
  // escapes switched on first.
  const char *no_colour = std::getenv("NO_COLOR");
  colour_ = OnTerminal(descriptor) && (no_colour == nullptr || *no_colour == '\0');
#endif
  if (StandardDescriptorWasClosed(descriptor)) {
    nowhere_.reset(std::fopen("/dev/null", "w"));
    if (nowhere_ == nullptr) throw OutputError("cannot open /dev/null for the check lines");
    file_ = nowhere_.get();
  }
  // Not in this process's own runs, whose module prints onto the same
  // terminal and whose crash line would follow a status line half way
  // along a row.
  progress_ = !request.options.in_process && OnTerminal(descriptor);
}

} // namespace orvane
