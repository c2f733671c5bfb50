#!/bin/sh
# windows_validate.sh FIXTURES PACKAGE HOST...: the Windows host's validator
# (HOST, a command line that runs orvane-host.exe) passes the package's module,
# skips the system call check, saying why, and runs each check in a process
# of its own: a crash in Output and an endless Output fail their check (each
# line ends with the check's duration, which the comparisons leave out), and
# the run goes on to its summary; a
# module's printing cannot pass a check, and what it starts ends with the
# check. A crash names the step the check was at, on the thread it came (and,
# in the validator's own process, the check, with exit status 3, also when
# threads crash at once; so does a module that ends the process with exit
# in a command that runs it in this process), its sample the check's failing
# sample in the file --save-failures writes, and the check's process reads
# its token from standard input: it is not on its command line. The checks run at the host
# version given, and the command that runs what failed runs as cmd.exe reads
# it.
set -u
fixtures=$1 package=$2
shift 2
failures=0
# fail MESSAGE [OUTPUT_FILE]: counts a failed check, with what it saw.
fail() {
  echo "FAIL: $1"
  if [ "$#" -gt 1 ]; then cat "$2"; fi
  failures=$((failures + 1))
}
expect() { # expect WHAT STATUS LINE_START OUTPUT_FILE CODE
  if [ "$5" -ne "$2" ]; then
    fail "$1: expected exit status $2, saw $5:" "$4"
  elif [ -n "$3" ] && ! sed 's/ ([0-9.]* s)$//' "$4" | awk -v l="$3" 'index($0, l) == 1 { f = 1 } END { exit !f }'; then
    fail "$1: expected the line '$3', saw:" "$4"
  elif ! tail -1 "$4" | grep -q '^validate: '; then
    fail "$1: the run did not end with its summary"
  else
    echo "PASS: $1"
  fi
}
out=$(mktemp) saved=$(mktemp)
trap 'rm -f "$out" "$saved"' EXIT
# head_of ID HOST...: the check's id and title as its lines show them after
# the status, from the host's own list of checks ("ID  LEVEL  TITLE").
head_of() {
  id=$1
  shift
  "$@" validate --list --only "$id" 2>/dev/null | tr -d '\r' |
    awk '{ id = $1; sub(/^[^ ]+ +[0-9]+ +/, ""); print id ": " $0 }'
}
# Waits for a state, not for a time: for a process that matches a pattern to
# be there, or to be gone, two minutes at most however busy the machine;
# whether it came. (settles THERE PATTERN: THERE is 1 to wait for a match,
# 0 for none.)
settles() {
  waited=0
  while :; do
    if pgrep -f "$2" >/dev/null; then there=1; else there=0; fi
    [ "$there" -eq "$1" ] && return 0
    [ "$waited" -ge 1200 ] && return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}
appears() { settles 1 "$1"; }
gone() { settles 0 "$1"; }
# Timeouts for checks that end, far above what they take under Wine on a busy
# machine, and for a check that hangs on purpose, which the run waits out but
# which leaves a new Wine process time to load and start the module.
ending=300 hang=20
"$@" validate --plugin "$package" --strictness 2 --timeout "$ending" >"$out" 2>/dev/null
expect "the package's module passes" 0 "" "$out" $?
# Windows has no system call filter for one thread: the system call check
# is skipped, saying so.
"$@" validate --plugin "$package" --only no-system-call --timeout "$ending" >"$out" 2>/dev/null
expect "the system call check is skipped, saying why" 0 \
  "SKIP $(head_of no-system-call "$@"): needs a system call filter on the thread that runs Output: this system has no" \
  "$out" $?
# The shading checks hold the module to the host's own reference, computed
# in this host, bit for bit, at the largest sizes too; a module whose
# reflectance is 10% high, or whose back faces are white, fails both.
"$@" validate --plugin "$package" --only fresnel-reference,fresnel-laws --strictness 10 --timeout "$ending" >"$out" 2>/dev/null
expect "the package's module shades as the reference and the laws say" 0 "" "$out" $?
for fixture in bright_reflectance white_back_faces; do
  "$@" validate --plugin "$fixtures/$fixture" --only fresnel-reference,fresnel-laws --strictness 2 --timeout "$ending" >"$out" 2>/dev/null
  status=$?
  expect "$fixture fails the reference" 1 \
    "FAIL $(head_of fresnel-reference "$@"): expected the reference grey 0.053254444 for the samples line '1.6 0 0 0 " \
    "$out" $status
  expect "$fixture fails the laws" 1 \
    "FAIL $(head_of fresnel-laws "$@"): expected " "$out" $status
done
"$@" validate --plugin "$fixtures/crash_in_output" --strictness 2 --timeout "$ending" >"$out" 2>/dev/null
expect "a crash in Output fails its check" 1 \
  "FAIL $(head_of finite-output "$@"): the module crashed (EXCEPTION_ACCESS_VIOLATION) during Output of the samples line '" "$out" $?
# The crash's sample, which the check's process sends with its step as it
# crashes, is the check's failing sample in the file --save-failures writes.
"$@" validate --plugin "$fixtures/crash_in_output" --only finite-output --timeout "$ending" \
  --save-failures "$saved" >/dev/null 2>&1
crash_comment="# finite-output: expected Output to return, saw the module crashed (EXCEPTION_ACCESS_VIOLATION)"
if [ "$(tr -d '\r' <"$saved" | grep -A1 -xF "$crash_comment" | tail -n 1)" = "1.6 0 0 0 1 0 0 -1" ]; then
  echo "PASS: the sample of a crash is the check's failing sample"
else
  fail "the sample of a crash: expected '$crash_comment' and the samples line after it, saw:" "$saved"
fi
# Run in the validator's own process, the crash ends the run as it ends every
# other command: exit status 3, and one line naming the check and its step.
"$@" validate --plugin "$fixtures/crash_in_output" --only loads,finite-output --in-process >/dev/null 2>"$out"
status=$?
crash_line="crashed in the validate command at check finite-output, during Output of the samples line '[^']*' (EXCEPTION_ACCESS_VIOLATION); "
if [ "$status" -eq 3 ] && grep -q "$crash_line" "$out"; then
  echo "PASS: a crash in the validator's own process names the check and its step"
else
  fail "a crash in the validator's own process: expected exit status 3 and the line '$crash_line', saw $status:" "$out"
fi
# The line names the module as Windows writes a path: folder and file joined
# by a backslash.
if grep -qF 'crash_in_output\crash_in_output.cdl' "$out" && ! grep -qF 'crash_in_output/crash_in_output.cdl' "$out"; then
  echo "PASS: the crash line joins the folder and the module with the platform's separator"
else
  fail "the crash line should name ...\\crash_in_output\\crash_in_output.cdl*, saw:" "$out"
fi
# A module that ends the process with exit, in Output, ends each command
# that runs it in this process as a crash does: one line naming the module
# and where it was, and exit status 3, never a silent success.
for command in "sample --normal 0,0,1 --direction 0,0,-1" "validate --only loads,finite-output --in-process"; do
  name=${command%% *}
  # shellcheck disable=SC2086
  ORVANE_HOSTILE_END="exit 0" "$@" $command --plugin "$fixtures/ends_process" >/dev/null 2>"$out"
  status=$?
  ended="ends_process.cdl[0-9]* ended the process in the $name command.* (it called exit); .* runs each check apart"
  if [ "$status" -eq 3 ] && tr -d '\r' <"$out" | grep -q "$ended"; then
    echo "PASS: a module that ends the process fails $name, saying so"
  else
    fail "a module that ends the process in $name: expected exit status 3 and the line '$ended', saw $status:" "$out"
  fi
done
# Threads that crash at once: the first writes the one line, and the process
# ends with status 3, every time. Under Wine about one run in thirty then
# dies in Wine itself as the process is ended, of a signal of the loader's
# own after the line is whole (the env runner then says "Segmentation
# fault" and exits 1); such a run is told apart and counted, not failed, as
# it is no end a Windows host meets.
run=0 wine_faults=0 failed_run=""
while [ "$run" -lt 5 ] && [ -z "$failed_run" ]; do
  "$@" validate --plugin "$fixtures/crash_in_concurrent_output" --only threads --threads 8 --in-process \
    >/dev/null 2>"$out"
  status=$?
  run=$((run + 1))
  whole=0
  if head -n 1 "$out" | tr -d '\r' | grep -q "crashed in the validate command at check threads.* runs each check apart$"; then
    whole=1
  fi
  if [ "$whole" -eq 1 ] && [ "$status" -eq 3 ] && [ "$(wc -l <"$out")" -eq 1 ]; then
    continue
  elif [ "$whole" -eq 1 ] && { [ "$status" -ge 128 ] || { [ "$status" -eq 1 ] &&
    [ "$(sed -n '2,$p' "$out")" = "Segmentation fault" ]; }; }; then
    wine_faults=$((wine_faults + 1))
  else
    failed_run=$run
  fi
done
if [ -z "$failed_run" ]; then
  echo "PASS: threads that crash at once give one line and exit status 3 ($wine_faults of $run runs ended in a fault of Wine's after the line)"
else
  fail "threads that crash at once, run $failed_run: expected exit status 3 and one line, saw $status:" "$out"
fi
# A crash on one of the threads of the threads check names that thread's
# call: the module crashes there only for a normal of three positive
# components, which the line then holds.
"$@" validate --plugin "$fixtures/crash_off_render_thread" --only threads --threads 4 --timeout "$ending" >"$out" 2>/dev/null
expect "a crash on another thread names that thread's call" 1 \
  "FAIL $(head_of threads "$@"): the module crashed (EXCEPTION_ACCESS_VIOLATION) during Output of the samples line '" "$out" $?
if ! grep -q "samples line '[^ ]* [^ ]* [0-9i][^ ]* [0-9i][^ ]* [0-9i][^ ]* " "$out"; then
  fail "a crash on another thread: expected a normal of three positive components, saw:" "$out"
fi
# Nodes rendering at once, their Output called from threads in turns: a
# module whose render's index is one static for every node fails the check
# of many nodes on this host too.
"$@" validate --plugin "$fixtures/shared_snapshot" --only many-nodes --threads 3 --timeout "$ending" >"$out" 2>/dev/null
expect "an index shared by every node fails the check of many nodes" 1 \
  "FAIL $(head_of many-nodes "$@"): expected each node's greys as it gives them alone, with 8 nodes rendering at once and Output called in turns from 3 threads in the seed's order" "$out" $?
"$@" validate --plugin "$fixtures/endless_output" --only loads,finite-output --timeout "$hang" >"$out" 2>/dev/null
expect "an endless Output fails its check" 1 \
  "FAIL $(head_of finite-output "$@"): no answer within $hang s" "$out" $?
# A module on the C runtime imports from it, which the imports check names,
# each function with its library.
"$@" validate --plugin "$fixtures/noisy" --only module-imports --timeout "$ending" >"$out" 2>/dev/null
expect "a module on the C runtime fails the imports check" 1 \
  "FAIL $(head_of module-imports "$@"): expected no import (the contract's modules have none" "$out" $?
if ! grep -q 'from msvcrt.dll [^;]*malloc' "$out"; then
  fail "the imports check should name malloc, from msvcrt.dll, saw:" "$out"
fi
"$@" validate --plugin "$fixtures/noisy" --only registration,release --timeout "$ending" >"$out" 2>/dev/null
expect "a module that prints PASS lines fails its checks" 1 \
  "validate: 1 of 2 checks failed at strictness 5 (seed 1)" "$out" $?
if grep -q '^PASS: injected' "$out"; then
  fail "a module's own PASS line reached the validator's lines:" "$out"
fi

# This kind's endless fixture as a process's command line names it, with
# either separator (the x64 and x86 runs go on at once).
endless=$(echo "$fixtures/endless_output" | sed 's|/|.|g')

# A module that starts a validator of its own, which hangs in its check: the
# job object ends that whole tree when the check ends. The check is given 90
# seconds and the validator it starts 600 for its own hang: a run that took
# 100 seconds, or a process of it still there two minutes after, waited for
# or spared what the module started.
for last; do :; done
windows() { echo "Z:$1" | tr / '\\'; }
ORVANE_HOSTILE_SPAWN="\"$(windows "$last")\" validate --plugin \"$(windows "$fixtures/endless_output")\" --only finite-output --timeout 600"
export ORVANE_HOSTILE_SPAWN
start=$(date +%s)
"$@" validate --plugin "$fixtures/spawns" --only loads,registration --timeout 90 >"$out" 2>/dev/null
expect "a module that starts processes passes what it passes" 0 "" "$out" $?
if [ $(($(date +%s) - start)) -ge 100 ]; then
  fail "the checks waited for the processes the module started"
elif ! gone "$endless"; then
  fail "a process the module started outlived its check:"
  pgrep -af "$endless"
else
  echo "PASS: the processes a check started end with it"
fi
# A validator killed while a check hangs: its job goes with it, and the
# check's process too.
"$@" validate --plugin "$fixtures/endless_output" --only finite-output --timeout "$ending" >/dev/null 2>&1 &
appears "run-check finite-output.*$endless"
line=$(pgrep -af "run-check finite-output.*$endless" | head -1)
case $line in
*"--result-token - "*) echo "PASS: the token is not on the check's command line" ;;
*)
  fail "the check's command line carries its token: $line"
  ;;
esac
pkill -KILL -f "^[^ ]*orvane-host.exe validate --plugin $endless" || true
if ! gone "run-check finite-output.*$endless"; then
  fail "a check's process outlived the validator that was killed"
  pkill -KILL -f "run-check finite-output.*$endless"
else
  echo "PASS: a check's process dies with its validator"
fi
wait

# The checks' processes run at the host version given: one the module
# refuses fails the first check that starts it, once.
"$@" validate --plugin "$package" --only loads,entry-answers,registration --host-version 0 --timeout "$ending" >"$out" 2>/dev/null
expect "a refused host version fails one check" 1 "validate: 1 of 3 checks failed, 1 skipped, at strictness 5 (seed 1)" "$out" $?

# The command that runs what failed runs as cmd.exe reads it (from a batch
# file, as typed), from a folder named with what cmd.exe would otherwise
# take apart; a folder whose name cmd.exe expands (%) gets no command.
# cmd.exe runs under the same Wine as the host: the arguments but the last.
run_cmd() {
  words="" i=1
  while [ "$i" -lt "$#" ]; do
    words="$words \"\${$i}\""
    i=$((i + 1))
  done
  eval "$words cmd /c \"\$bat\""
}
scratch=$(mktemp -d)
trap 'rm -f "$out"; rm -rf "$scratch"' EXIT
# (cmd.exe reads a batch file in the console's code page: the names are
# ASCII. windows_paths.sh holds the names that code page does not.)
for name in "a b&c^d(e)'f!g,h;i=j" "100% sure"; do
  mkdir "$scratch/$name"
  cp -r "$fixtures/ignore_invert/." "$scratch/$name/"
  "$@" validate --only fresnel-invert --plugin "$scratch/$name" --timeout "$ending" >"$out" 2>/dev/null
  line=$(sed -n 's/^validate: to run only what failed: //p' "$out")
  case $name in
  *%*)
    case $line in
    "no command line can be shown, since the value of --plugin holds a percent sign;"*)
      echo "PASS: a folder cmd.exe would expand gets no command" ;;
    *)
      fail "a folder cmd.exe would expand: expected no command, saw: $line" ;;
    esac
    continue ;;
  esac
  printf '@echo off\r\n%s\r\nexit /b %%errorlevel%%\r\n' "$line" >"$scratch/rerun.bat"
  bat=$(windows "$scratch/rerun.bat")
  run_cmd "$@" >"$out.cmd" 2>/dev/null
  status=$?
  if [ "$status" -eq 1 ] && grep -q '^FAIL fresnel-invert: ' "$out.cmd"; then
    echo "PASS: the command that runs what failed runs as cmd.exe reads it: $name"
  else
    fail "the command that runs what failed, through cmd.exe ($status): $line" "$out.cmd"
  fi
  rm -f "$out.cmd"
done
[ "$failures" -eq 0 ]
