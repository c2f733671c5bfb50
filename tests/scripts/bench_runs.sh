#!/bin/sh
# bench_runs.sh BENCH RUN_CASES: orvane-bench's two sets of cases, which
# scripts/bench runs apart (RUN_CASES, bench/run_cases.sh), are every case
# once between them, and the one pinned to one core holds no case of many
# threads; a --benchmark_filter, as bench/README.md's example gives it,
# picks among each run's own cases, so that every case it names runs once.
# Only the lists of cases are asked for: nothing is measured.
set -u
bench=$1 run_cases=$2
if ! setarch -R true 2>/dev/null || ! taskset -c 0 true 2>/dev/null; then
  echo "SKIPPED: setarch -R or taskset cannot run here, and the one-core run needs both"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
list() { # list FILE ARGUMENTS...: the cases orvane-bench lists for ARGUMENTS, sorted
  file=$1
  shift
  "$bench" --benchmark_list_tests=true "$@" 2>/dev/null | sort >"$work/$file"
}
list all
list one --cases=one-core
list many --cases=all-cores
if [ ! -s "$work/one" ] || [ ! -s "$work/many" ]; then
  echo "FAIL: each set should hold cases: one-core $(wc -l <"$work/one"), all-cores $(wc -l <"$work/many")"
  failed=1
fi
if [ -n "$(comm -12 "$work/one" "$work/many")" ]; then
  echo "FAIL: a case is in both sets:"
  comm -12 "$work/one" "$work/many" | sed 's/^/  /'
  failed=1
fi
if [ "$(sort "$work/one" "$work/many")" != "$(cat "$work/all")" ]; then
  echo "FAIL: the two sets should be every case between them"
  failed=1
fi
if grep -e '/threads:' -e '^Preview/' "$work/one"; then
  echo "FAIL: the one-core set holds the cases above, which spread over the cores"
  failed=1
fi
# README's example, and a filter that leaves one run no case.
for filter in Output Preview -Output; do
  list expected "--benchmark_filter=$filter"
  "$run_cases" "$bench" --benchmark_list_tests=true "--benchmark_filter=$filter" 2>"$work/err" | sort >"$work/ran"
  if ! cmp -s "$work/expected" "$work/ran"; then
    echo "FAIL: --benchmark_filter=$filter should run each case it names once; it ran:"
    sed 's/^/  /' "$work/ran"
    sed 's/^/  | /' "$work/err"
    failed=1
  else
    echo "same: --benchmark_filter=$filter, $(wc -l <"$work/ran") cases"
  fi
done
"$run_cases" "$bench" --benchmark_list_tests=true --benchmark_filter=NoSuchCase >/dev/null 2>&1
status=$?
if [ "$status" -ne 2 ]; then
  echo "FAIL: a filter that names no case should end with exit status 2, not $status"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "PASS: each run takes its own cases, and a filter picks among them"
exit "$failed"
