#!/bin/bash
# windows_paths.sh PLUGIN HOST...: the Windows host (HOST, a command line
# that runs orvane-host.exe) takes its command line and reaches every file
# by the names as they were given, in UTF-16, not as the system's code page
# holds them: run as a user of Western Europe runs it (code page 1252, which
# Wine takes from the C.UTF-8 locale), in a folder named José, which that
# code page holds otherwise than UTF-8 does. Each command loads the module
# of PLUGIN's copy there and writes its files there; and a host in the
# package's tools/PLATFORM/ under such a folder finds the package's plug-in
# folder beside tools/ by itself.
set -u
plugin=$1
shift
host=("$@")
runner=("${host[@]:0:${#host[@]}-1}")
exe=${host[${#host[@]}-1]}
export LC_ALL=C.UTF-8 LANG=C.UTF-8
failures=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A path of this machine as the Windows host names it.
windows() { echo "Z:$1" | tr / '\\'; }

# check WHAT FILE COMMAND...: the command ends with status 0, and FILE ("" for
# none) was written.
check() {
  local what=$1 file=$2
  shift 2
  "$@" >"$dir/out" 2>&1
  local status=$?
  if [[ $status -ne 0 ]]; then
    echo "FAIL: $what: exit status $status:"
    cat "$dir/out"
    failures=$((failures + 1))
  elif [[ -n $file && ! -s $file ]]; then
    echo "FAIL: $what: $file was not written"
    failures=$((failures + 1))
  else
    echo "PASS: $what"
  fi
}

folder="$dir/José"
cp -r "$plugin" "$folder"
at=$(windows "$folder")
check "info loads the module of a folder named José" "" "${host[@]}" info --plugin "$at"
check "validate runs each check in a process of its own there, and writes its report there" "$folder/r.json" \
  "${host[@]}" validate --strictness 1 --plugin "$at" --json "$at\\r.json"
check "preview writes its picture there" "$folder/p.png" \
  "${host[@]}" preview --size 16x16 --samples 1 --plugin "$at" -o "$at\\p.png"
check "curve writes its plot there" "$folder/c.svg" "${host[@]}" curve --plugin "$at" -o "$at\\c.svg"

package="$dir/Paquete de José"
mkdir -p "$package/tools/windows"
cp -r "$plugin" "$package/orvane"
cp "$exe" "$package/tools/windows/"
check "a host in the package's tools/ under a folder named José finds its plug-in folder" "" \
  "${runner[@]}" "$package/tools/windows/$(basename "$exe")" info

[[ $failures -eq 0 ]]
