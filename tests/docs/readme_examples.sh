#!/bin/sh
# readme_examples.sh SOURCE BINARY: runs every example of SOURCE/README.md as
# written, from SOURCE, and compares what it prints with what README shows.
# An example is a line of a code block that starts with "$ "; the block's
# lines after it, up to the next example, are what it prints on standard
# output (none shown: only its exit status is held, which must be 0). The
# examples name build/, so BINARY must be SOURCE/build.
readme_runs="README's examples run in"
. "$(dirname "$0")/readme_in_build.sh"
# Each example N into work/N.command, what it prints into work/N.expected.
awk -v work="$work" '
  /^```/ { block = !block; next }
  block && /^\$ / { n++; print substr($0, 3) > (work "/" n ".command"); printf "" > (work "/" n ".expected"); next }
  block && n && !ended[n] { print > (work "/" n ".expected") }
  !block && n { ended[n] = 1 }' "$source/README.md"
ls "$work"/*.command >/dev/null 2>&1 || {
  echo "FAIL: README should hold examples (lines of a code block starting with '\$ '), but none were found"
  exit 1
}
failed=0
n=0
while [ -f "$work/$((n + 1)).command" ]; do
  n=$((n + 1))
  command=$(cat "$work/$n.command")
  expected=$work/$n.expected
  case $command in
    *build/package/*) if [ ! -d "$source/build/package/orvane-1.0/orvane" ]; then
      printf 'not run (no package in this build): %s\n' "$command"
      continue
    fi ;;
  esac
  if ! (cd "$source" && sh -c "$command") >"$work/out" 2>"$work/err" </dev/null; then
    printf "FAIL: the README example '%s' failed:\n" "$command"
    tail -n 5 "$work/err" | sed 's/^/  | /'
    failed=1
  elif [ -s "$expected" ] && ! cmp -s "$expected" "$work/out"; then
    printf "FAIL: the README example '%s' should print\n" "$command"
    sed 's/^/  | /' "$expected"
    echo "but printed"
    sed 's/^/  | /' "$work/out"
    failed=1
  else
    printf 'ran: %s\n' "$command"
  fi
done
[ "$failed" -eq 0 ] && echo "PASS: every README example runs as written and prints what README shows"
exit "$failed"
