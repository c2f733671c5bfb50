# Sourced by the tests that run README's commands as written, with SOURCE and
# BINARY as their arguments and what they run named after it: sets source
# and binary to the two folders' real paths and work to a scratch folder
# removed on exit, or skips the test when BINARY is not SOURCE/build, the
# folder README's commands name.
set -u
source=$(cd "$1" && pwd -P) binary=$(cd "$2" && pwd -P)
if [ "$binary" != "$(cd "$source/build" 2>/dev/null && pwd -P)" ]; then
  echo "SKIPPED: $readme_runs build/, and this build is in $binary"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
