#!/bin/sh
# when_built.sh FILE... -- COMMAND...: runs COMMAND when every FILE is there,
# and otherwise reports the test skipped, naming the first file missing: a
# build of some targets alone (scripts/build --linux-only, the tests'
# target) leaves the cross modules, their hosts and the package unbuilt.
set -u
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  if [ ! -e "$1" ]; then
    echo "SKIPPED: $1 was not built (scripts/build builds it)"
    exit 77
  fi
  shift
done
[ "$#" -gt 0 ] && shift
exec "$@"
