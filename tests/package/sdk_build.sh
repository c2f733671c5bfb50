#!/bin/sh
# sdk_build.sh CMAKE COMPILER API_INCLUDE README TREE [MODULE_FLAG...]: the
# build in the SDK as INSTALL.txt prints it. TREE is the repository or the
# package's zip, whose one folder holds INSTALL.txt, source/ and res/ as the
# repository does. README's section on it shows the same commands and settings; the
# settings hold every arithmetic flag of the module's own build
# (MODULE_FLAG...); the commands, run with SDK a fresh folder, copy the
# plug-in's files and nothing else; and each source compiles with exactly
# the include folders and GCC settings printed, against API_INCLUDE alone in
# place of the SDK's headers.
set -u
cmake=$1 compiler=$2 api_include=$3 readme=$4 tree=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $tree in
*.zip)
  mkdir "$work/unpacked"
  (cd "$work/unpacked" && "$cmake" -E tar xf "$tree") || {
    echo "FAIL: $tree does not unpack"
    exit 1
  }
  # The zip's one folder (package_contents.sh holds it to one).
  tree=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -f "$tree/INSTALL.txt" ] || {
    echo "FAIL: $tree should unpack into one folder that holds INSTALL.txt"
    exit 1
  }
  ;;
esac
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

heading="Building the shader into the application"
# The section's shown lines: those indented by two spaces, without them.
# The section ends at the next heading's underline.
awk -v heading="$heading" '
  $0 == heading { inside = 1; getline; next }
  inside && /^-+$/ { exit }
  inside && /^  [^ ]/ { sub(/^  /, ""); print }
' "$tree/INSTALL.txt" >"$work/shown"
{ grep -q '^cp ' "$work/shown" && grep -q '^sources: ' "$work/shown"; } ||
  fail "INSTALL.txt's section \"$heading\" should show the copy commands and the settings; it shows:
$(cat "$work/shown")"

# README's section shows each of those lines as a line of its own.
sed -n '/^## The shader in the application$/,/^## /p' "$readme" >"$work/readme"
while IFS= read -r line; do
  grep -qxF -- "$line" "$work/readme" || fail "README's \"The shader in the application\" should show: $line"
done <"$work/shown"

# The settings, read back: what follows each label.
setting() { sed -n "s/^$1: *//p" "$work/shown"; }
sources=$(setting sources)
folders=$(setting 'include folders' | sed 's/,.*//')
flags=$(setting 'GCC and Clang')
for flag in "$@"; do
  case " $flags " in
  *" $flag "*) ;;
  *) fail "the GCC and Clang settings lack $flag, which the module's own build takes" ;;
  esac
done

grep -E '^(mkdir|cp) ' "$work/shown" >"$work/commands"

# Pasted with SDK unset or empty, each command stops before it touches a
# file: every use of SDK is ${SDK:?...}. Only once that holds are they run
# so, with SDK unset and then empty, from an empty folder: each fails, and
# nothing is made.
while IFS= read -r command; do
  unguarded=$(printf '%s\n' "$command" | sed 's/\${SDK:?[^}]*}//g' | grep -F 'SDK' || true)
  [ -z "$unguarded" ] || fail "'$command' uses SDK without \${SDK:?...}, so pasted with SDK unset it writes from the root"
done <"$work/commands"
if [ "$failures" -eq 0 ]; then
  mkdir "$work/unset"
  for how in unset empty; do
    while IFS= read -r command; do
      if [ "$how" = unset ]; then
        (cd "$work/unset" && env -u SDK sh -c "$command") >"$work/out" 2>&1 && fail "'$command' ran with SDK $how"
      else
        (cd "$work/unset" && SDK= sh -c "$command") >"$work/out" 2>&1 && fail "'$command' ran with SDK $how"
      fi
      grep -q 'SDK' "$work/out" || fail "'$command' with SDK $how should name SDK; it printed: $(cat "$work/out")"
    done <"$work/commands"
  done
  [ -z "$(ls -A "$work/unset")" ] || fail "the commands with SDK unset made: $(ls -A "$work/unset")"
fi

# The commands as printed, from the tree, into a fresh SDK folder.
SDK=$work/sdk
export SDK
mkdir "$SDK"
while IFS= read -r command; do
  (cd "$tree" && sh -c "$command") || fail "'$command' failed"
done <"$work/commands"
plugin=$SDK/orvane
copied=$(cd "$plugin" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
expected=$(cd "$tree" && find source -type f \( -name '*.cpp' -o -name '*.h' \) && find res -type f)
expected=$(echo "$expected" | LC_ALL=C sort)
[ "$copied" = "$expected" ] || fail "the commands should copy the plug-in's files alone:
$expected
but copied:
$copied"

# Each source, compiled as printed, against the api's surface alone.
set -- "-I$api_include"
for folder in $folders; do set -- "$@" "-I$plugin/$folder"; done
for source in $sources; do
  # shellcheck disable=SC2086 # the printed flags, word by word
  if (cd "$plugin" && "$compiler" $flags "$@" -c "$source" -o "$work/$(basename "$source").o") \
    >"$work/out" 2>&1; then
    echo "PASS: $source compiles with $flags and the include folders $folders"
  else
    fail "$source does not compile with $flags $*:"
    sed 's/^/  | /' "$work/out"
  fi
done
[ "$failures" -eq 0 ] && echo "PASS: the build in the SDK as INSTALL.txt and README print it"
[ "$failures" -eq 0 ]
