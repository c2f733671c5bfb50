// Writing a file so that a failed write leaves nothing half-done: the bytes go
// to a temporary file beside the target, which replaces the target only when
// complete. A target that exists and is no regular file (a device, a pipe) is
// written in place, never replaced.
#ifndef ORVANE_HOST_SUPPORT_OUTPUT_FILE_H
#define ORVANE_HOST_SUPPORT_OUTPUT_FILE_H

#include <stdexcept>
#include <string>

namespace orvane {

// What could not be written; what() reads "cannot write PATH: reason".
class OutputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Whether a file can be written at path, found out without touching it: a
// temporary file is made beside it and removed again (a special file is
// opened for appending). OutputError when not.
void CheckOutputFile(const std::string &path);

// Writes text to standard output and flushes it; OutputError saying why when
// either fails.
void WriteStandardOutput(const std::string &text);

// Writes contents to path as above; OutputError when any step fails, with the
// target left as it was and the temporary file removed.
void WriteOutputFile(const std::string &path, const std::string &contents);

} // namespace orvane

#endif
