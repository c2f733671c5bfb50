// Writing a file so that a failed write leaves nothing half-done: the bytes go
// to a temporary file beside the target, which replaces the target only when
// complete. The target is the file at the end of the path's links, so a link
// stays a link; a target that is no regular file (a device, a FIFO, a
// terminal) is written in place, never replaced; "-" is standard output.
#ifndef ORVANE_HOST_SUPPORT_OUTPUT_FILE_H
#define ORVANE_HOST_SUPPORT_OUTPUT_FILE_H

#include <stdexcept>
#include <string>

namespace orvane {

// What could not be written; what() reads "cannot write PATH: reason", or
// "PATH: not writable" for a file its permissions keep us from writing.
class OutputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The path that stands for standard output.
constexpr const char *kStandardOutputPath = "-";

// Whether a file can be written at path, found out without touching it: a
// temporary file is made beside its target and removed again (a special file
// is opened for appending). OutputError when not.
void CheckOutputFile(const std::string &path);

// Writes text to standard output and flushes it; OutputError saying why when
// either fails.
void WriteStandardOutput(const std::string &text);

// Writes contents to path as above; OutputError when any step fails, with the
// target left as it was and the temporary file removed. A target that exists
// keeps its permission bits.
void WriteOutputFile(const std::string &path, const std::string &contents);

// Whether two output paths end at the same file, once their links are
// followed.
bool SameOutputTarget(const std::string &a, const std::string &b);

// OutputError when path, once its links are followed, is the file kept, or
// lies in it when kept is a folder: what names it in the error ("the module
// under test").
void RefuseOutputOnto(const std::string &path, const std::string &kept, const std::string &what);

} // namespace orvane

#endif
