#!/bin/sh
# libraries_on_demand.sh HOST: the Linux host needs cairo only for a curve
# as PNG, and libseccomp only for validate's system call check. It links
# neither, and with both libraries hidden from it (a mount namespace where
# their files are empty), every other command runs, a PNG curve is one line
# naming cairo's library, with no file left behind, and the system call
# check is skipped, naming libseccomp's.
set -u
host=$1
for name in libcairo libseccomp; do
  if readelf -d "$host" | grep NEEDED | grep -q "$name"; then
    echo "FAIL: $host links $name:"
    readelf -d "$host" | grep NEEDED
    exit 1
  fi
  echo "PASS: $host does not link $name"
done
if ! unshare -rm true 2>/dev/null; then
  echo "SKIPPED: hiding the libraries needs a mount namespace (unshare -rm), which this machine does not allow"
  exit 77
fi
ldconfig=ldconfig
command -v ldconfig >/dev/null || ldconfig=/sbin/ldconfig
# The file of the library called $1, as the loader finds it.
library() { "$ldconfig" -p 2>/dev/null | awk -v name="$1" '$1 == name && /x86-64/ { print $NF; exit }'; }
cairo=$(library libcairo.so.2) seccomp=$(library libseccomp.so.2)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# In the namespace: each library's file, where there is one, reads as empty.
# shellcheck disable=SC2016
unshare -rm sh -c '
  set -u
  host=$1 work=$2
  shift 2
  for library in "$@"; do
    if [ -n "$library" ]; then
      mount --bind /dev/null "$(readlink -f "$library")" || { echo "FAIL: cannot hide $library"; exit 1; }
    fi
  done
  failures=0
  for command in "info" "sample --normal 0,0,1 --direction 0,0,-1" "preview --size 16x16 -o $work/p.png" \
    "curve -o $work/c.svg" "curve --csv"; do
    if "$host" $command >"$work/out" 2>&1; then
      echo "PASS: without the libraries, $command runs"
    else
      echo "FAIL: without the libraries, $command failed:"
      sed "s/^/  | /" "$work/out"
      failures=$((failures + 1))
    fi
  done
  "$host" curve -o "$work/c.png" >"$work/out" 2>&1
  status=$?
  if [ "$status" -eq 2 ] && [ "$(wc -l <"$work/out")" -eq 1 ] && grep -q "libcairo.so.2" "$work/out" &&
    [ ! -e "$work/c.png" ]; then
    echo "PASS: without cairo, a PNG curve is one line: $(cat "$work/out")"
  else
    echo "FAIL: without cairo, a PNG curve should exit 2 with one line naming libcairo.so.2 and write" \
      "nothing; it exited $status$([ -e "$work/c.png" ] && echo ", wrote c.png"), saying:"
    sed "s/^/  | /" "$work/out"
    failures=$((failures + 1))
  fi
  "$host" validate --only no-system-call >"$work/out" 2>&1
  status=$?
  if [ "$status" -eq 0 ] && grep -q "^SKIP no-system-call: .*needs a system call filter .*libseccomp.so.2" "$work/out"; then
    echo "PASS: without libseccomp, the system call check is skipped: $(head -n 1 "$work/out")"
  else
    echo "FAIL: without libseccomp, the system call check should be skipped naming libseccomp.so.2; it exited" \
      "$status, saying:"
    sed "s/^/  | /" "$work/out"
    failures=$((failures + 1))
  fi
  [ "$failures" -eq 0 ]
' sh "$host" "$work" "$cairo" "$seccomp"
