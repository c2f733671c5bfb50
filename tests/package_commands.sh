#!/bin/sh
# package_commands.sh CMAKE ZIP [WINE]: unpacks the package and runs every
# command its INSTALL.txt prints (after "$ "), as printed, from the folder it
# unpacked to: the Linux host's natively, the Windows hosts' under Wine (WINE,
# whose folder goes first on PATH so that the printed "wine" is it). A
# command fails the test when it fails or when Wine's own messages reach what
# it prints. Without WINE the Wine commands are reported skipped.
set -u
cmake=$1 zip=$2 wine=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$cmake" -E tar xf "$zip") || {
  echo "FAIL: $zip does not unpack"
  exit 1
}
[ -n "$wine" ] && PATH=$(dirname "$wine"):$PATH
# The commands: INSTALL.txt's lines that start with a prompt, "  $ ".
grep '^  \$ ' "$work/INSTALL.txt" >"$work/commands"
if ! grep -q '^  \$ tools/linux' "$work/commands" || ! grep -q '^  \$ .*wine ' "$work/commands"; then
  echo "FAIL: INSTALL.txt should print commands for the Linux host and for Wine; found:"
  cat "$work/commands"
  exit 1
fi
failed=0 skipped=0
while IFS= read -r line; do
  command=${line#  \$ }
  case $command in
    *wine\ *) if [ -z "$wine" ]; then
      skipped=1
      continue
    fi ;;
  esac
  if ! (cd "$work" && sh -c "$command") >"$work/out" 2>&1 </dev/null; then
    echo "FAIL: '$command' failed; it printed:"
    tail -n 20 "$work/out" | sed 's/^/  | /'
    failed=1
  elif grep -qE '^[0-9a-f]+:(err|fixme|warn|trace):|^wine: ' "$work/out"; then
    echo "FAIL: '$command' printed Wine's own messages:"
    grep -E '^[0-9a-f]+:(err|fixme|warn|trace):|^wine: ' "$work/out" | head -n 5 | sed 's/^/  | /'
    failed=1
  else
    echo "ran: $command"
  fi
done <"$work/commands"
[ "$failed" -eq 0 ] || exit 1
if [ "$skipped" -eq 1 ]; then
  echo "SKIPPED: the Wine commands of INSTALL.txt need wine (the Linux host's ran)"
  exit 77
fi
echo "PASS: every command of INSTALL.txt ran as printed from the unpacked package"
