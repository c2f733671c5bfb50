#!/bin/sh
# docs_packages.sh LIB PAGE: PAGE (docs/packages.md) quotes each list of
# Debian packages that the scripts install (LIB, scripts/lib.sh, holds them)
# word for word.
set -u
. "$1"
# The page's text on one line with single spaces, as the lists wrap there.
page=$2
text=$(tr '\n' ' ' <"$page" | tr -s ' ')
failed=0 packages=""
for list in build_packages cross_packages wine32_packages fuzz_packages bench_packages test_packages; do
  eval "packages=\$$list"
  case $text in
    *"\`$packages\`"*) echo "same: $list" ;;
    *)
      echo "FAIL: $page should quote the $list of scripts/lib.sh as \`$packages\`, but does not"
      failed=1
      ;;
  esac
done
[ "$failed" -eq 0 ] && echo "PASS: $page quotes every package list of the scripts"
exit "$failed"
