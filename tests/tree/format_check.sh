#!/bin/sh
# format_check.sh CLANG_FORMAT SOURCE_DIR: every C and C++ file of the project
# is as .clang-format lays it out. Prints the files that drift.
set -u
clang_format=$1 root=$2
cd "$root" || exit 2
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.c' '*.cpp' '*.h')
else
  files=$(find abi api source res host tests bench fuzz -name '*.c' -o -name '*.cpp' -o -name '*.h')
fi
drift=""
for file in $files; do
  "$clang_format" --dry-run -Werror "$file" >/dev/null 2>&1 || drift="$drift $file"
done
if [ -n "$drift" ]; then
  echo "FAIL: these files drift from .clang-format (clang-format -i fixes them):$drift"
  exit 1
fi
echo "PASS: every C and C++ file is formatted as .clang-format says"
