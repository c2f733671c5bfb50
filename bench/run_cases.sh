#!/bin/sh
# run_cases.sh BENCH [ORVANE-BENCH-ARGUMENTS...]: runs orvane-bench's cases as
# scripts/bench does, in two runs of their own sets (--cases): the cases of
# one thread pinned to one core, the address space laid out the same each
# run; then the cases that spread over the cores, on all of them. Both runs
# repeat every case ten times, interleaved at random, so that a noisy spell
# does not fall on one case alone. The arguments go to both runs: Google
# Benchmark takes one --benchmark_filter, so the runs do not filter by name
# themselves, and a filter given here picks among each run's own cases. A
# run that the arguments leave no case is left out; when they leave neither
# one any, the first runs, for orvane-bench to say why.
set -eu
bench=$1
shift
repeat="--benchmark_repetitions=10 --benchmark_enable_random_interleaving=true"
repeat="$repeat --benchmark_report_aggregates_only=true --benchmark_color=false"
# has_cases SET ARGUMENTS...: whether the arguments leave SET a case.
has_cases() {
  set=$1
  shift
  "$bench" --cases="$set" --benchmark_list_tests=true "$@" 2>/dev/null | grep -q .
}
one=false all=false
if has_cases one-core "$@"; then one=true; fi
if has_cases all-cores "$@"; then all=true; fi
if [ "$one" = false ] && [ "$all" = false ]; then one=true; fi
core=$(($(nproc) - 1))
if [ "$one" = true ]; then
  # shellcheck disable=SC2086
  setarch -R taskset -c "$core" "$bench" --cases=one-core $repeat "$@"
fi
if [ "$all" = true ]; then
  # shellcheck disable=SC2086
  "$bench" --cases=all-cores $repeat "$@"
fi
