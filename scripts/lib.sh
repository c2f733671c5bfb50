# What every script shares: a line per stage, and steps whose output goes to
# a log that is shown, in its last lines, only when the step fails.
# Sourced, not run.

# stage TEXT: says what the script is doing now.
stage() { echo "==> $*"; }

# logged LOG COMMAND...: runs COMMAND with its output added to LOG. When it
# fails, shows the end of what it printed (the compiler's lines, say) and
# where the whole of it is, and exits with its status.
logged() {
  log=$1
  shift
  mkdir -p "$(dirname "$log")"
  echo "\$ $*" >>"$log"
  if "$@" >>"$log" 2>&1; then
    return 0
  else
    status=$?
  fi
  echo "FAILED: $*" >&2
  tail -n 40 "$log" | sed 's/^/  | /' >&2
  echo "the whole output is in $log" >&2
  exit "$status"
}

# usage_error TEXT: a bad argument, named, and exit status 2.
usage_error() {
  echo "$(basename "$0"): $* (try scripts/$(basename "$0") --help)" >&2
  exit 2
}
