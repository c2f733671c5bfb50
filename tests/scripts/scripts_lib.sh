#!/bin/sh
# scripts_lib.sh LIB: what the scripts' shared steps promise. A log is added
# to, never truncated, by a later run; a build step says how many of ninja's
# steps are done; a failed step gives its status, its last lines and the
# log's path.
set -u
lib=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/build/build.log
# A stand-in for ninja: status lines as NINJA_STATUS asks for, then STATUS.
cat >"$work/fake-ninja" <<'NINJA'
#!/bin/sh
echo "[orvane 1/3] first"
echo "[orvane 2/3] second"
echo "the compiler's line of run $1"
exit "$2"
NINJA
chmod +x "$work/fake-ninja"
run() { (. "$lib" && start_log "$log" "$1" && logged_build "$log" "$work/fake-ninja" "$1" "$2"); }
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

first=$(run one 0 2>&1) || fail "a build step that succeeds should succeed, but failed: $first"
[ "$first" = "    2 of 3 steps" ] || fail "a build step should end with '    2 of 3 steps', but printed '$first'"
second=$(run two 5 2>&1)
status=$?
[ "$status" -eq 5 ] || fail "a failed build step should exit with its status, 5, but exited with $status"
case $second in
  *"FAILED: "*"the compiler's line of run two"*"the whole output is in $log"*) ;;
  *) fail "a failed build step should show its last lines and the log's path, but printed: $second" ;;
esac
case $second in
  *"run one"*) fail "a failed build step should show its own run's lines alone, but printed: $second" ;;
esac
grep -q "the compiler's line of run one" "$log" && grep -q "the compiler's line of run two" "$log" ||
  fail "the log should keep both runs' lines, but holds: $(cat "$log")"
[ "$(grep -c '^=== .* one$' "$log")" -eq 1 ] && [ "$(grep -c '^=== .* two$' "$log")" -eq 1 ] ||
  fail "each run should open the log with a line naming it, but the log holds: $(cat "$log")"
[ "$failed" -eq 0 ] && echo "PASS: logs are added to, build steps count ninja's steps, failures show where"
exit "$failed"
