// The checks a run is asked to leave out, and why: each value of --skip
// ("ID", or "ID=REASON"), then each line of the --skip-from file, with the
// reason given and where it was given, so that an error can name the entry
// at fault.
#ifndef ORVANE_HOST_VALIDATE_RUN_SKIP_ENTRIES_H
#define ORVANE_HOST_VALIDATE_RUN_SKIP_ENTRIES_H

#include <cstddef>
#include <string>
#include <vector>

#include "validate/model/validate_request.h"

namespace orvane {

struct SkipEntry {
  std::string id;
  std::string reason; // "" when none was given
  std::string where;  // as an error names it: "--skip", or "FILE:3"
};

// The most a --skip-from file may hold: a list of checks, one a line, is
// far smaller, and a file that is no such list (a device, a log) is refused
// before it fills the memory.
inline constexpr size_t kMostSkipFileBytes = 1u << 20;

// The entry text gives, as where gave it: "ID" or "ID=REASON", the spaces
// and tabs around the id and the reason dropped; the reason is whatever
// follows the first '=', commas and all. ValidateSetupError naming where
// when the id is empty or names more than one check, or the reason after
// '=' is empty.
SkipEntry ParseSkipEntry(const std::string &text, const std::string &where);

// The entries of a --skip-from file at path (standard input for "-"), one a
// line (LF or CR LF), blank lines and lines whose first character but
// spaces is '#' left out. ValidateSetupError naming the file when it cannot
// be read or holds more than kMostSkipFileBytes, and its line for an entry
// ParseSkipEntry refuses or one that holds a NUL byte.
std::vector<SkipEntry> ReadSkipFile(const std::string &path);

// The request's entries: those of --skip in the order given, then the
// file's. ValidateSetupError as above.
std::vector<SkipEntry> SkipEntries(const ValidateRequest &request);

} // namespace orvane

#endif
