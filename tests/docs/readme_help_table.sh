#!/bin/sh
# readme_help_table.sh README HEAD SECTION HOST [WORD...]: README's table
# whose head is HEAD ("| status | name | meaning |") holds the rows that
# `HOST WORD... --help` lists under "SECTION:", in the same order, word for
# word but for the backticks of README's code spans. A help row is "  TERM
# NAME", then its text after two spaces or more, its wrapped lines joined
# back with one space each; a table row is "| TERM | NAME | TEXT |".
set -u
readme=$1 head=$2 section=$3
shift 3
help=$("$@" --help | awk -v section="$section:" '
  function flush() { if (term != "") print term "|" name "|" text }
  $0 == section { on = 1; next }
  on && /^$/ { exit }
  on && /^  [^ ]/ {
    flush()
    term = $1
    rest = substr($0, 3 + length(term) + 1)
    gap = index(rest, "  ")
    name = gap ? substr(rest, 1, gap - 1) : rest
    text = gap ? substr(rest, gap) : ""
    sub(/^ +/, "", text)
    next
  }
  on { line = $0; sub(/^ +/, "", line); text = text (text == "" ? "" : " ") line }
  END { flush() }')
shown=$(awk -v head="$head" '
  $0 == head { on = 1; getline; next }
  on && !/^\|/ { exit }
  on {
    line = $0
    sub(/^\| */, "", line); sub(/ *\|$/, "", line); gsub(/ *\| */, "|", line); gsub(/`/, "", line)
    print line
  }' "$readme")
if [ -z "$help" ]; then
  echo "FAIL: $* --help should list rows under '$section:', but none were found"
  exit 1
fi
if [ "$shown" != "$help" ]; then
  echo "FAIL: README's table '$head' should hold the rows $* --help lists under '$section:':"
  echo "$help" | sed 's/^/  help:   /'
  echo "${shown:-(no such table in README)}" | sed 's/^/  README: /'
  exit 1
fi
echo "PASS: README's table '$head' holds the rows of '$section:' in $* --help ($(echo "$help" | wc -l) rows)"
