#!/bin/sh
# surface_check.sh COMPILER SURFACE_DIR SNIPPET...: each snippet, a plug-in
# file that uses an inner part of the api layer, fails to compile with only
# the api's surface on its include path, as the plug-in's own code is built.
set -u
compiler=$1 surface=$2
shift 2
failures=0
for snippet in "$@"; do
  if "$compiler" -std=c++17 -fsyntax-only -I"$surface" "$snippet" >/dev/null 2>&1; then
    echo "FAIL: $(basename "$snippet") compiles with the surface alone"
    failures=$((failures + 1))
  else
    echo "PASS: $(basename "$snippet") does not compile with the surface alone"
  fi
done
# And the surface itself is whole: a file that uses only it compiles.
printf '#include "c4d.h"\nLVector Unit(const LVector &a) { return !a; }\n' >"${TMPDIR:-/tmp}/orvane-surface-$$.cpp"
if ! "$compiler" -std=c++17 -fsyntax-only -I"$surface" "${TMPDIR:-/tmp}/orvane-surface-$$.cpp"; then
  echo "FAIL: the surface alone does not compile"
  failures=$((failures + 1))
fi
rm -f "${TMPDIR:-/tmp}/orvane-surface-$$.cpp"
[ "$failures" -eq 0 ]
