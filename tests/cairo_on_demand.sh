#!/bin/sh
# cairo_on_demand.sh HOST: the Linux host needs cairo only for a curve as
# PNG. It does not link cairo, and with cairo's library hidden from it (a
# mount namespace where the file is empty), every other command runs and a
# PNG curve is one line naming the library, with no file left behind.
set -u
host=$1
if readelf -d "$host" | grep NEEDED | grep -q 'libcairo'; then
  echo "FAIL: $host links cairo:"
  readelf -d "$host" | grep NEEDED
  exit 1
fi
echo "PASS: $host does not link cairo"
if ! unshare -rm true 2>/dev/null; then
  echo "SKIPPED: hiding cairo needs a mount namespace (unshare -rm), which this machine does not allow"
  exit 77
fi
ldconfig=ldconfig
command -v ldconfig >/dev/null || ldconfig=/sbin/ldconfig
library=$("$ldconfig" -p 2>/dev/null | awk '$1 == "libcairo.so.2" && /x86-64/ { print $NF; exit }')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# In the namespace: cairo's file, where there is one, reads as empty.
# shellcheck disable=SC2016
unshare -rm sh -c '
  set -u
  host=$1 library=$2 work=$3
  if [ -n "$library" ]; then
    mount --bind /dev/null "$(readlink -f "$library")" || { echo "FAIL: cannot hide $library"; exit 1; }
  fi
  failures=0
  for command in "info" "sample --normal 0,0,1 --direction 0,0,-1" "preview --size 16x16 -o $work/p.png" \
    "curve -o $work/c.svg" "curve --csv"; do
    if "$host" $command >"$work/out" 2>&1; then
      echo "PASS: without cairo, $command runs"
    else
      echo "FAIL: without cairo, $command failed:"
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
  [ "$failures" -eq 0 ]
' sh "$host" "$library" "$work"
