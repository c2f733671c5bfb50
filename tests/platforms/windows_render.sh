#!/bin/bash
# windows_render.sh LINUX_HOST WINDOWS_PLUGIN HOST...: the Windows host
# (HOST, a command line that runs orvane-host.exe, on the Windows module's
# folder WINDOWS_PLUGIN) renders what the Linux host (LINUX_HOST, on its own
# module) renders, byte for byte: previews of several scenes, sizes and
# counts with their labels, the curve's table and its SVG plot. A PNG plot, which needs cairo, is refused with the
# way to an SVG one.
set -u
linux=$1 plugin=$2
shift 2
windows=("$@")
failures=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# same WHAT NAME ARGUMENTS...: both hosts write NAME from ARGUMENTS, to
# standard output for a .csv, else with -o.
same() {
  local what=$1 name=$2
  shift 2
  local out=(-o)
  [[ $name == *.csv ]] && out=()
  if [[ ${#out[@]} -eq 0 ]]; then
    "$linux" "$@" >"$dir/linux-$name"
    "${windows[@]}" "$@" --plugin "$plugin" >"$dir/windows-$name" 2>>"$dir/errors"
  else
    "$linux" "$@" -o "$dir/linux-$name"
    "${windows[@]}" "$@" --plugin "$plugin" -o "$dir/windows-$name" 2>>"$dir/errors"
  fi
  if [[ ! -s $dir/linux-$name ]]; then
    echo "FAIL: $what: the Linux host wrote nothing"
    failures=$((failures + 1))
  elif ! cmp -s "$dir/linux-$name" "$dir/windows-$name"; then
    echo "FAIL: $what: the Windows host's $name is not the Linux host's"
    cmp "$dir/linux-$name" "$dir/windows-$name" | head -1
    cat "$dir/errors"
    failures=$((failures + 1))
  else
    echo "PASS: $what"
  fi
}

same "the default preview" default.png preview --quiet
same "a row of spheres, inverted, many samples" row.png preview --ior 1,1.33,2.42 --invert --size 300x120 \
  --samples 9 --threads 3 --quiet
same "the camera inside a sphere, normals flipped" inside.png preview --scene inside --flip-normals --size 160x100 \
  --samples 4 --quiet
same "eight labelled spheres in a wide picture" wide.png preview --ior 1,1.2,1.33,1.5,1.6,2,2.42,3 --size 1000x120 \
  --samples 2 --quiet
same "large labels" large.png preview --ior 1.3333334,2.42 --size 1600x900 --samples 1 --quiet
same "the least size of a row, unlabelled" least.png preview --ior 1,1.5,2 --size 36x12 --samples 4 --quiet
same "the camera inside a sphere, labelled" inside-label.png preview --scene inside --ior 1.6 --size 400x250 \
  --samples 1 --quiet
same "the curve's table" table.csv curve --csv --ior 1,1.33,1.5,2.42,0.5
same "the curve's SVG plot" plot.svg curve --ior 1,1.6,2.42
same "a plot of another size" sized.svg curve --ior 1.5 --size 1000x300

expected="orvane-host: curve writes PNG only where cairo is available; use .svg"
seen=$("${windows[@]}" curve --plugin "$plugin" -o "$dir/plot.png" 2>&1)
status=$?
seen=${seen//$'\r'/} # standard error is text on Windows: CR LF
if [[ $status -ne 2 || $seen != "$expected" ]]; then
  echo "FAIL: a PNG plot: expected exit status 2 and '$expected', saw $status and '$seen'"
  failures=$((failures + 1))
else
  echo "PASS: a PNG plot is refused, pointing to SVG"
fi
[[ $failures -eq 0 ]]
