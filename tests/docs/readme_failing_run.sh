#!/bin/sh
# readme_failing_run.sh SOURCE BINARY: the end of a failing validate run that
# SOURCE/README.md shows (the code block after the line ending "ends its run
# so:") is what the host prints for that module, line for line. The module is
# the one README names there, build/fixtures/ignore_invert/, so BINARY must
# be SOURCE/build. Durations ("(0.02 s)") and the folder README elides as
# "…" (the repository's own) are the only words that may differ.
readme_runs="README's failing run names"
. "$(dirname "$0")/readme_in_build.sh"
awk '/ends its run so:$/ { found = 1; next }
  found && /^```/ { if (inside) exit; inside = 1; next }
  inside { print }' "$source/README.md" >"$work/shown"
if [ ! -s "$work/shown" ]; then
  echo "FAIL: README should show a failing validate run in a code block after a line ending 'ends its run so:'"
  exit 1
fi
(cd "$source" && build/orvane-host validate --plugin build/fixtures/ignore_invert) >"$work/printed" 2>"$work/err" </dev/null
status=$?
if [ "$status" -ne 1 ]; then
  echo "FAIL: validate of build/fixtures/ignore_invert should exit 1, as a failed check does, but exited $status:"
  sed 's/^/  | /' "$work/err"
  exit 1
fi
# The same last lines, with durations and the repository's folder written
# as README writes them.
without_durations() { sed 's/ ([0-9.]* s)$/ (N s)/' "$@"; }
lines=$(($(wc -l <"$work/shown")))
tail -n "$lines" "$work/printed" |
  awk -v root="$source" '{ while ((i = index($0, root)) > 0) $0 = substr($0, 1, i - 1) "…" substr($0, i + length(root)); print }' |
  without_durations >"$work/printed.end"
without_durations "$work/shown" >"$work/shown.end"
if ! cmp -s "$work/shown.end" "$work/printed.end"; then
  echo "FAIL: README's failing validate run should end as the host's does; README shows"
  sed 's/^/  | /' "$work/shown"
  echo "and the host printed"
  tail -n "$lines" "$work/printed" | sed 's/^/  | /'
  exit 1
fi
echo "PASS: README's failing validate run ends as the host's does ($lines lines)"
