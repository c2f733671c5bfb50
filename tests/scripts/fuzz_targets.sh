#!/bin/sh
# fuzz_targets.sh SCRIPT: what scripts/fuzz-targets promises, with stand-ins
# for the fuzz targets. Every target runs though one before it fails; the
# end names each target's result, and under a fault the command that
# replays its input; the seeds go over in the order of their names.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder whose name the shell must be given quoted.
build="$work/fuzz build"
mkdir -p "$build/fuzz" "$build/seeds/beta"
# A target that passes, as libFuzzer ends a run; it notes the list of seeds
# it was given, and each seed of it that is no file, taking the names apart
# at the commas as libFuzzer does.
cat >"$build/fuzz/fuzz_alpha" <<'TARGET'
#!/bin/sh
for argument; do
  case $argument in
    -seed_inputs=@*)
      list=${argument#-seed_inputs=@}
      cp "$list" "seeds-given-$(basename "$0")"
      names=$(cat "$list" && echo .)
      IFS=,
      for name in ${names%.}; do [ -f "$name" ] || echo "no seed '$name'" >>"seeds-missing-$(basename "$0")"; done
      ;;
  esac
done
printf '#1000\tDONE   cov: 12 ft: 34 corp: 5/67b lim: 4 exec/s: 999 rss: 30Mb\n' >&2
echo "stat::number_of_executed_units: 1000" >&2
echo "stat::new_units_added:          7" >&2
TARGET
# A target that finds a fault, as libFuzzer reports one.
cat >"$build/fuzz/fuzz_beta" <<'TARGET'
#!/bin/sh
echo "x.cpp:3:9: runtime error: signed integer overflow" >&2
echo "SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior x.cpp:3:9 in " >&2
echo "artifact_prefix='./'; Test unit written to ./crash-0123abcd" >&2
exit 1
TARGET
cp "$build/fuzz/fuzz_alpha" "$build/fuzz/fuzz_gamma"
chmod +x "$build/fuzz/"*
for seed in b-seed a-seed c-seed; do echo "$seed" >"$build/seeds/beta/$seed"; done
cp -R "$build/seeds/beta" "$build/seeds/alpha"

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
out=$("$script" "$build" --regression 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "a run with a failing target should exit 1, not $status: $out"
expected="fuzz targets:
  PASS alpha: 1000 inputs, 7 new, cov: 12 ft: 34 corp: 5/67b (seed 1)
  FAIL beta: UndefinedBehaviorSanitizer: undefined-behavior x.cpp:3:9 (seed 1; the log is $build/fuzz-beta.log)
    cd '$build' && ./fuzz/fuzz_beta crash-0123abcd
  PASS gamma: 1000 inputs, 7 new, cov: 12 ft: 34 corp: 5/67b (seed 1)
fuzz: 1 of 3 targets failed"
end=$(printf '%s\n' "$out" | sed -n '/^fuzz targets:$/,$p')
[ "$end" = "$expected" ] || fail "the run should end with
$expected
but printed
$out"
seeds=$(cat "$build/seeds-given-fuzz_alpha" 2>/dev/null)
[ "$seeds" = "seeds/alpha/a-seed,seeds/alpha/b-seed,seeds/alpha/c-seed" ] ||
  fail "the seeds should go over in the order of their names, but the list was '$seeds'"
[ ! -e "$build/seeds-missing-fuzz_alpha" ] ||
  fail "every seed of the list should be a file, but: $(cat "$build/seeds-missing-fuzz_alpha")"

rm "$build/fuzz/fuzz_beta"
out=$("$script" "$build" --seconds 5 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "a run where every target passes should exit 0, not $status: $out"
[ "$(printf '%s\n' "$out" | tail -n 1)" = "fuzz: every target of 2 passed" ] ||
  fail "a run where every target passes should say so last, but printed: $out"

for arguments in "" "$build" "$build --seconds" "$build --seconds 0" "$build --seconds x" "$build --often" \
  "$work/none --regression"; do
  # shellcheck disable=SC2086 # the arguments are words
  out=$("$script" $arguments 2>&1)
  status=$?
  [ "$status" -eq 2 ] || fail "'$arguments' should be a usage error (status 2), not $status: $out"
done
[ "$failed" -eq 0 ] && echo "PASS: scripts/fuzz-targets runs every target and names each one's result"
exit "$failed"
