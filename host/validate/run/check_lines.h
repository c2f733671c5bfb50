// Where a validation run's check lines go, and how they look there: on
// standard output, or on standard error when a report has standard output
// to itself; nowhere when that descriptor was closed by whoever started the
// host, the reports and the exit status then carrying the verdict; in colour,
// and with the check under way shown, where they reach a terminal.
#ifndef ORVANE_HOST_VALIDATE_RUN_CHECK_LINES_H
#define ORVANE_HOST_VALIDATE_RUN_CHECK_LINES_H

#include <cstdio>
#include <memory>

#include "validate/model/validate_request.h"

namespace orvane {

class CheckLines {
public:
  // OutputError when the lines go nowhere and /dev/null cannot be opened
  // for them.
  explicit CheckLines(const ValidateRequest &request);

  std::FILE *file() const { return file_; }
  // The statuses in a terminal's colours.
  bool colour() const { return colour_; }
  // The check under way as a status line its line replaces.
  bool progress() const { return progress_; }

private:
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> nowhere_{nullptr, std::fclose};
  std::FILE *file_ = stdout;
  bool colour_ = false;
  bool progress_ = false;
};

} // namespace orvane

#endif
