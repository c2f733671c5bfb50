#!/bin/sh
# windows_validate.sh FIXTURES PACKAGE HOST...: the Windows host's validator
# (HOST, a command line that runs orvane-host.exe) passes the package's module
# and runs each check in a process of its own: a crash in Output and an
# endless Output fail their check, and the run goes on to its summary.
set -u
fixtures=$1 package=$2
shift 2
failures=0
expect() { # expect WHAT STATUS LINE OUTPUT_FILE CODE
  if [ "$5" -ne "$2" ]; then
    echo "FAIL: $1: expected exit status $2, saw $5"
    failures=$((failures + 1))
  elif [ -n "$3" ] && ! grep -qxF "$3" "$4"; then
    echo "FAIL: $1: expected the line '$3', saw:"
    cat "$4"
    failures=$((failures + 1))
  elif ! tail -1 "$4" | grep -q '^validate: '; then
    echo "FAIL: $1: the run did not end with its summary"
    failures=$((failures + 1))
  else
    echo "PASS: $1"
  fi
}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" validate --plugin "$package" --strictness 2 >"$out" 2>/dev/null
expect "the package's module passes" 0 "" "$out" $?
"$@" validate --plugin "$fixtures/crash_in_output" --strictness 2 --timeout 30 >"$out" 2>/dev/null
expect "a crash in Output fails its check" 1 \
  "FAIL: Output gives finite components for every sample: the module crashed (EXCEPTION_ACCESS_VIOLATION)" "$out" $?
"$@" validate --plugin "$fixtures/endless_output" --only loads,finite-output --timeout 5 >"$out" 2>/dev/null
expect "an endless Output fails its check" 1 \
  "FAIL: Output gives finite components for every sample: no answer within 5 s" "$out" $?
[ "$failures" -eq 0 ]
