// The check under way, shown on a terminal as a status line that the
// check's result line then takes the place of, so that a check that runs
// long (up to its timeout) is no silent pause.
//
// The line holds only the validator's own words (the check's number, its id
// and its title), nothing a module handed over, and stays within the
// terminal's width less a margin, so that it never wraps, even with the
// "^C" a terminal echoes when the run is interrupted. It is erased by
// writing spaces over it from the start of its row, with no escape
// sequence, so that a terminal without colour (NO_COLOR, TERM=dumb) shows
// the same. The status line goes where the check lines go, and only where
// they reach a terminal, and while the run is in its foreground: never into
// a pipe, a file or a report, nor from a job in a shell's background.
#ifndef ORVANE_HOST_VALIDATE_RUN_PROGRESS_LINE_H
#define ORVANE_HOST_VALIDATE_RUN_PROGRESS_LINE_H

#include <cstddef>
#include <cstdio>

#include "validate/model/check.h"

namespace orvane {

class ProgressLine {
public:
  // Writes to out, and nothing unless shown.
  ProgressLine(std::FILE *out, bool shown);
  // Erases a status line still shown (a run ended by an error).
  ~ProgressLine();
  // Shows check, number of total, as under way, in place of any status
  // line shown before: "RUN 3/21 threads: Output on one node ...".
  void Show(const Check &check, size_t number, size_t total);
  // Erases the status line, if one is shown, leaving the cursor at the
  // start of its row for the line that takes its place.
  void Clear();
  // Where status lines are shown, erases the "^C" a terminal echoes at the
  // start of an empty row when the run is interrupted between two checks,
  // so that the line after it starts its row; the cursor stays there.
  void EraseEcho();

  ProgressLine(const ProgressLine &) = delete;
  ProgressLine &operator=(const ProgressLine &) = delete;

private:
  std::FILE *out_;
  bool shown_;
  size_t columns_ = 0; // of the status line on the terminal; 0: none is
};

} // namespace orvane

#endif
