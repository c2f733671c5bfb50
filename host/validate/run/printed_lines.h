// What a check's process printed, as the lines after the check's own show
// it: a few lines, escaped and cut, each behind "    | ", and, when there
// was more, how much was printed in all.
#ifndef ORVANE_HOST_VALIDATE_RUN_PRINTED_LINES_H
#define ORVANE_HOST_VALIDATE_RUN_PRINTED_LINES_H

#include <string>

#include "validate/runners/printed_output.h"

namespace orvane {

// The lines that show printed; "" when nothing was printed.
std::string PrintedLines(const PrintedOutput &printed);

} // namespace orvane

#endif
