/*
 * Gathers the checks to skip, with their reasons, from the request's own entries and from an
 * optional file or standard input. The file is read whole under a size limit, cut into lines, and
 * each line that is neither blank nor a comment goes through the same parser as a command-line
 * entry. Each entry keeps where it came from, for messages. The first bad entry throws
 * ValidateSetupError, so no partial list is returned.
 */
#include "validate/run/skip_entries.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "support/quote.h"

namespace orvane {

namespace {

constexpr const char *kBlanks = " \t";

// text without the spaces and tabs around it.
std::string Trimmed(const std::string &text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

// What "-" stands for: standard input.
constexpr const char *kStandardInputPath = "-";

// The file at path, or standard input for "-", kept open while it is read.
std::unique_ptr<std::FILE, int (*)(std::FILE *)> OpenSkipFile(const std::string &path) {
  // Standard input is not this code's to close, so its deleter does nothing.
  if (path == kStandardInputPath) return {stdin, [](std::FILE *) { return 0; }};
  return {std::fopen(path.c_str(), "rb"),
          [](std::FILE *file) { return file != nullptr ? std::fclose(file) : 0; }};
}

// How an error names the file at path.
std::string SkipFileName(const std::string &path) {
  return path == kStandardInputPath ? "standard input" : path;
}

// The bytes of the file at path, no more than kMostSkipFileBytes of them.
std::string SkipFileBytes(const std::string &path) {
  const auto file = OpenSkipFile(path);
  if (file == nullptr)
    throw ValidateSetupError("cannot read the skip file " + path + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  while (true) {
    const size_t read = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.append(buffer, read);
    // Checked after each chunk, the last one too, so an endless input stops at most one buffer
    // past the limit.
    if (bytes.size() > kMostSkipFileBytes)
      throw ValidateSetupError("the skip file " + SkipFileName(path) + " holds more than " +
                               std::to_string(kMostSkipFileBytes) + " bytes; it lists checks, one a line");
    if (read < sizeof buffer) break;
  }
  // A short read means either the end or an error, and only ferror tells them apart.
  if (std::ferror(file.get()))
    throw ValidateSetupError("cannot read the skip file " + SkipFileName(path) + ": " + std::strerror(errno));
  return bytes;
}

} // namespace

// The first '=' splits the text, so a reason may hold more of them: "a = b=c" gives id "a" and
// reason "b=c". Without '=' the whole text is the id and the reason stays empty; since "a=" is
// refused, an empty reason means none was given.
SkipEntry ParseSkipEntry(const std::string &text, const std::string &where) {
  const size_t equals = text.find('=');
  SkipEntry entry{Trimmed(text.substr(0, equals)), "", where};
  if (entry.id.empty() || entry.id.find_first_of(std::string(",") + kBlanks) != std::string::npos)
    throw ValidateSetupError(where + ": one check an entry, ID or ID=REASON, found " + Quote(text));
  if (equals == std::string::npos) return entry;
  entry.reason = Trimmed(text.substr(equals + 1));
  if (entry.reason.empty())
    throw ValidateSetupError(where + ": the reason after '=' is empty, found " + Quote(text));
  return entry;
}

std::vector<SkipEntry> ReadSkipFile(const std::string &path) {
  std::string bytes = SkipFileBytes(path);
  // A byte order mark, as some editors start a UTF-8 file with, is no part
  // of the first line.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  std::vector<SkipEntry> entries;
  size_t number = 0;
  for (size_t start = 0; start < bytes.size();) {
    // A last line without a newline ends at the size of the text; start then passes it and the
    // loop ends.
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    // Blank and comment lines count too, so the number in an error matches the file's own line.
    ++number;
    // Trimmed takes off spaces and tabs only, so the carriage return of a CRLF ending must go
    // first.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = SkipFileName(path) + ":" + std::to_string(number);
    if (line.find('\0') != std::string::npos) throw ValidateSetupError(where + ": the line holds a NUL byte");
    const std::string content = Trimmed(line);
    // A '#' opens a comment only at the start of a line; after "a=" it belongs to the reason.
    if (content.empty() || content[0] == '#') continue;
    entries.push_back(ParseSkipEntry(content, where));
  }
  return entries;
}

std::vector<SkipEntry> SkipEntries(const ValidateRequest &request) {
  std::vector<SkipEntry> entries;
  for (const std::string &text : request.skip) entries.push_back(ParseSkipEntry(text, "--skip"));
  if (!request.skip_from.empty()) {
    const std::vector<SkipEntry> listed = ReadSkipFile(request.skip_from);
    entries.insert(entries.end(), listed.begin(), listed.end());
  }
  return entries;
}

} // namespace orvane
