/*
 * Resolves a relative path without looking for the file itself, so an output that does not exist
 * yet passes, and turns the library's error code into an InputError.
 */
#include "cli/absolute_path.h"

#include <filesystem>
#include <system_error>

#include "cli/usage_error.h"
#include "support/output_file.h"
#include "support/quote.h"

namespace orvane {

std::string AbsolutePath(const std::string &path) {
  if (path == kStandardOutputPath) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) throw InputError("cannot make " + Quote(path) + " absolute: " + error.message());
  return absolute.string();
}

} // namespace orvane
