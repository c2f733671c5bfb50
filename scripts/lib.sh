# What every script shares: the Debian packages each part needs, a line per
# stage, and steps whose output goes to a log that is shown, in its last
# lines, only when the step fails. Sourced, not run.

# The Debian packages, each list written here alone (docs/packages.md quotes
# them, and tests/docs/docs_packages.sh holds it to these words).
# shellcheck disable=SC2034 # used by the scripts that source this file
# Every build: the Linux module, the host and the tests.
build_packages="g++ cmake ninja-build binutils pkg-config libgtest-dev libbenchmark-dev nlohmann-json3-dev libpugixml-dev clang-format libstb-dev libcairo2-dev libseccomp-dev fonts-dejavu-core"
# The Windows and macOS modules and hosts, and Wine to run the Windows ones.
cross_packages="mingw-w64 clang lld llvm wine wine64"
# Wine's 32-bit loader, for the Windows x86 host: only on a machine that runs
# 32-bit programs (scripts/runs-32bit-programs), as it cannot start elsewhere
# and Debian's wine script would pick it even for the x86-64 host.
wine32_packages="wine32:i386"
# The fuzzers.
fuzz_packages="clang libclang-rt-14-dev"
# The benchmarks' instruction counts.
bench_packages="valgrind"
# The tests alone: the C library's locale sources, from which a test of the
# number reader makes a locale whose decimal point is a comma; zsh and ksh,
# which a test runs printed command lines through, beside dash and bash.
test_packages="locales zsh ksh"

# cross_packages_here: the cross packages this machine can use: wine32 unless
# it runs no 32-bit programs. The probe runs in build/, where the build runs
# its programs too; a folder that runs none at all leaves wine32 in, as the
# build then skips nothing on a guess either.
cross_packages_here() {
  mkdir -p build
  runs=0
  scripts/runs-32bit-programs build || runs=$?
  if [ "$runs" -eq 1 ]; then
    echo "$cross_packages"
  else
    echo "$cross_packages $wine32_packages"
  fi
}

# stage TEXT: says what the script is doing now.
stage() { echo "==> $*"; }

# start_log LOG ARGUMENTS...: opens LOG for a run of this script. A log is only ever
# added to: each run starts with a line naming the script and the time, so
# that a later build, demo or test run leaves the earlier ones' lines alone.
start_log() {
  log=$1
  shift
  mkdir -p "$(dirname "$log")"
  echo "=== $(date -u '+%Y-%m-%d %H:%M:%S UTC') scripts/$(basename "$0")${*:+ $*}" >>"$log"
}

# failed LOG FROM COMMAND...: shows the end of what COMMAND printed into LOG
# past byte FROM (the compiler's lines, say; not an earlier run's) and where
# the whole of it is.
failed() {
  log=$1
  from=$2
  shift 2
  echo "FAILED: $*" >&2
  tail -c +"$((from + 1))" "$log" | tail -n 40 | sed 's/^/  | /' >&2
  echo "the whole output is in $log" >&2
}

# begin_log LOG COMMAND...: makes sure LOG is there, notes in from where
# this run's part of it starts, and writes the command into it.
begin_log() {
  log=$1
  shift
  mkdir -p "$(dirname "$log")" && : >>"$log"
  from=$(wc -c <"$log")
  echo "\$ $*" >>"$log"
}

# logged LOG COMMAND...: runs COMMAND with its output added to LOG. When it
# fails, says so (see failed) and exits with its status.
logged() {
  begin_log "$@"
  shift
  if "$@" >>"$log" 2>&1; then
    return 0
  else
    status=$?
  fi
  failed "$log" "$from" "$@"
  exit "$status"
}

# build_count LOG FROM: the last "[done/total]" that ninja wrote to LOG past
# byte FROM, as "done of total steps", or nothing before the first.
build_count() {
  tail -c +"$(($2 + 1))" "$1" 2>/dev/null | sed -n 's/^\[orvane \([0-9]*\)\/\([0-9]*\)\].*/\1 of \2 steps/p' | tail -n 1
}

# logged_build LOG COMMAND...: logged, for a build by ninja, showing how far
# it is. On a terminal one status line moves as steps finish; elsewhere a
# line with the count comes at least every 30 seconds. The count is the
# outer ninja's (NINJA_STATUS marks its lines; the cross builds run theirs
# without it), steps finished of steps to run.
logged_build() {
  begin_log "$@"
  shift
  if [ -t 1 ]; then interval=1; else interval=30; fi
  (
    # sleep holds none of the script's descriptors, so that one left behind
    # when the watcher is ended keeps no pipe the script writes to open.
    while sleep "$interval" >/dev/null 2>&1; do
      kill -0 $$ 2>/dev/null || exit 0 # the script was ended from outside
      count=$(build_count "$log" "$from")
      [ -n "$count" ] || continue
      if [ -t 1 ]; then printf '\r    %s\033[K' "$count"; else echo "    $count"; fi
    done
  ) &
  watcher=$!
  if NINJA_STATUS='[orvane %f/%t] ' "$@" >>"$log" 2>&1; then
    status=0
  else
    status=$?
  fi
  kill "$watcher" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  count=$(build_count "$log" "$from")
  if [ -t 1 ]; then
    printf '\r\033[K'
  fi
  [ -n "$count" ] && echo "    $count"
  [ "$status" -eq 0 ] && return 0
  failed "$log" "$from" "$@"
  exit "$status"
}

# usage_error TEXT: a bad argument, named, and exit status 2.
usage_error() {
  echo "$(basename "$0"): $* (try scripts/$(basename "$0") --help)" >&2
  exit 2
}
