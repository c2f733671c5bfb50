#!/bin/sh
# package_commands.sh CMAKE ZIP WINE_X64 WINE_X86: unpacks the package and
# runs every command its INSTALL.txt prints (after "$ "), as printed, from
# inside the one folder it unpacks to: the Linux host's natively, each Windows host's under
# its Wine loader, WINE_X64 or WINE_X86, which the printed "wine" names. Each
# of the two is the loader's absolute path, or else the reason why that
# host's commands are skipped. A command fails the test when it fails or when
# Wine's own messages reach what it prints.
set -u
cmake=$1 zip=$2 wine_x64=$3 wine_x86=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/unpacked"
(cd "$work/unpacked" && "$cmake" -E tar xf "$zip") || {
  echo "FAIL: $zip does not unpack"
  exit 1
}
# The zip's one folder (package_contents.sh holds it to one).
tree=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d | head -n 1)
# The commands: INSTALL.txt's lines that start with a prompt, "  $ ".
grep '^  \$ ' "$tree/INSTALL.txt" >"$work/commands"
if ! grep -q '^  \$ tools/linux' "$work/commands" || ! grep -q '^  \$ .*wine ' "$work/commands"; then
  echo "FAIL: INSTALL.txt should print commands for the Linux host and for Wine; found:"
  cat "$work/commands"
  exit 1
fi
# loader_folder KIND LOADER: a folder whose "wine" is LOADER, for KIND's
# commands.
loader_folder() {
  mkdir -p "$work/loader-$1"
  ln -sf "$2" "$work/loader-$1/wine"
  echo "$work/loader-$1"
}
failed=0
: >"$work/skipped"
while IFS= read -r line; do
  command=${line#  \$ }
  path=$PATH
  case $command in
    *wine\ *)
      case $command in
        *tools/windows-x86/*) kind=x86 loader=$wine_x86 ;;
        *) kind=x64 loader=$wine_x64 ;;
      esac
      case $loader in
        /*) path=$(loader_folder "$kind" "$loader"):$PATH ;;
        *)
          echo "the Windows $kind host's commands: $loader" >>"$work/skipped"
          continue
          ;;
      esac
      ;;
  esac
  if ! (cd "$tree" && PATH=$path sh -c "$command") >"$work/out" 2>&1 </dev/null; then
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
if [ -s "$work/skipped" ]; then
  echo "SKIPPED: $(sort -u "$work/skipped" | paste -s -d ';' - | sed 's/;/; /g'); every other command of INSTALL.txt ran as printed"
  exit 77
fi
echo "PASS: every command of INSTALL.txt ran as printed from the unpacked package"
