// Writing a file so that a failed write leaves nothing half-done: the bytes go
// to a temporary file beside the target, which replaces the target only when
// complete. The target is the file at the end of the path's links, so a link
// stays a link. What is no regular file is written in place, never replaced
// nor truncated: a device, a FIFO, a terminal, or a descriptor this process
// holds (/dev/stdout, /dev/fd/N, /proc/self/fd/N), which is written through
// the descriptor itself, at the position it already has. "-" is standard
// output.
#ifndef ORVANE_HOST_SUPPORT_OUTPUT_FILE_H
#define ORVANE_HOST_SUPPORT_OUTPUT_FILE_H

#include <optional>
#include <stdexcept>
#include <string>

namespace orvane {

// What could not be written; what() reads "cannot write PATH: reason",
// "PATH: not writable" for a file its permissions keep us from writing, or
// "PATH: too many levels of symbolic links" for links that lead in a circle.
class OutputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The path that stands for standard output.
constexpr const char *kStandardOutputPath = "-";

// Keeps the process's file mode creation mask, which gives new files their
// permissions from then on whatever a loaded module does to the mask. Called
// first thing, before any module is loaded; without it, the mask at the first
// new file counts.
void KeepStartingUmask();

// Whether a file can be written at path, found out without touching it: a
// temporary file is made beside its target and removed again; what is
// written in place is asked whether it may be written, not opened, since
// opening and closing a FIFO would end its reader's input. OutputError when
// not.
void CheckOutputFile(const std::string &path);

// Whether path is written in place rather than replaced: "-", a descriptor
// of this process, or a file that is no regular file. Such a target sees
// each write as more bytes, so a report meant to be rewritten is written to
// it once, whole. False for a path whose links cannot be followed: writing it
// says why.
bool WrittenInPlace(const std::string &path);

// Whether path is this process's standard output: "-", or a name of its
// descriptor 1 (/dev/stdout, /dev/fd/1, /proc/self/fd/1, or a link to one).
bool IsStandardOutput(const std::string &path);

// The descriptor of this process that a write to path goes through: 1 for
// "-" and for the names above, N for /dev/fd/N and its like; nothing for a
// path that names no descriptor of ours, or whose links cannot be followed.
std::optional<int> OutputDescriptor(const std::string &path);

// Writes text to standard output and flushes it; OutputError saying why when
// either fails.
void WriteStandardOutput(const std::string &text);

// Writes contents to path as above; OutputError when any step fails, with the
// target left as it was and the temporary file removed. A target that exists
// keeps its permission bits, and the temporary file has them from the start;
// a new file gets those the starting mask allows.
void WriteOutputFile(const std::string &path, const std::string &contents);

// Whether two output paths end at the same file, once their links are
// followed.
bool SameOutputTarget(const std::string &a, const std::string &b);

// OutputError when path, once its links are followed, is the file kept, or
// lies in it when kept is a folder: what names it in the error ("the module
// under test").
void RefuseOutputOnto(const std::string &path, const std::string &kept, const std::string &what);

// OutputError when an output path names the module loaded from folder, or a
// file of its resources: what a command writes never overwrites the plug-in.
void RefuseOutputOntoPlugin(const std::string &output, const std::string &module_path,
                            const std::string &folder);

} // namespace orvane

#endif
