#!/bin/sh
# readme_exit_statuses.sh HOST README: README's table of exit statuses (the
# one whose head is "| status | name | meaning |") holds the rows `HOST
# --help` lists under "Exit status:", in the same order, word for word. A
# help row is "  N NAME", then its meaning after two spaces or more, its
# wrapped lines joined back with one space each.
set -u
host=$1 readme=$2
help=$("$host" --help | awk '
  function flush() { if (status != "") print status "|" name "|" meaning }
  /^Exit status:$/ { on = 1; next }
  on && /^$/ { exit }
  on && /^  [0-9]/ {
    flush()
    status = $1
    rest = substr($0, 3 + length(status) + 1)
    gap = index(rest, "  ")
    name = gap ? substr(rest, 1, gap - 1) : rest
    meaning = gap ? substr(rest, gap) : ""
    sub(/^ +/, "", meaning)
    next
  }
  on { line = $0; sub(/^ +/, "", line); meaning = meaning (meaning == "" ? "" : " ") line }
  END { flush() }')
shown=$(awk '
  $0 == "| status | name | meaning |" { on = 1; getline; next }
  on && !/^\|/ { exit }
  on {
    line = $0
    sub(/^\| */, "", line); sub(/ *\|$/, "", line); gsub(/ *\| */, "|", line)
    print line
  }' "$readme")
if [ -z "$help" ]; then
  echo "FAIL: orvane-host --help should list the exit statuses under 'Exit status:', but none were found"
  exit 1
fi
if [ "$shown" != "$help" ]; then
  echo "FAIL: README's table of exit statuses should hold the rows --help lists:"
  echo "$help" | sed 's/^/  help:   /'
  echo "${shown:-(no table of exit statuses in README)}" | sed 's/^/  README: /'
  exit 1
fi
echo "PASS: README's exit statuses are those --help lists ($(echo "$help" | wc -l) rows)"
