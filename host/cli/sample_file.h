// A file of sample lines, read whole, as `orvane-host samples` reads them
// from standard input: for compare --samples, which runs the same samples
// through two modules, and so takes the file validate --save-failures
// writes.
#ifndef ORVANE_HOST_CLI_SAMPLE_FILE_H
#define ORVANE_HOST_CLI_SAMPLE_FILE_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/input_lines.h"
#include "samples/sample_lines.h"

namespace orvane {

// The next line of input into line, and its sample into sample: nothing for
// a blank line or a comment. False at the end of the input. SampleLineError
// for a line that is no sample or longer than kMaxSampleLineBytes.
bool NextSample(InputLines &input, std::string &line, std::optional<SampleLine> &sample);

// The samples of the file at path ("-": standard input), blank lines and
// comments skipped. InputError naming the file and line ("FILE:3: ...") for
// a line that is no sample or longer than kMaxSampleLineBytes, and naming
// the file when it cannot be read or holds more than most samples.
std::vector<SampleLine> ReadSampleFile(const std::string &path, size_t most);

} // namespace orvane

#endif
