#!/bin/sh
# callgrind.sh [BENCH] [N]: instructions per sample of Output through the
# module, counted by callgrind over N calls (default 100000) of the loop that
# does nothing else. A figure that does not depend on machine noise.
set -eu
bench=${1:-build/orvane-bench}
count=${2:-100000}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" \
  --toggle-collect='*RunOutputLoop*' "$bench" --count-samples "$count" >/dev/null 2>&1
total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}')
echo "callgrind: $total instructions in $count calls of Output: $((total / count)) per sample"
