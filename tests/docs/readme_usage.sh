#!/bin/sh
# readme_usage.sh HOST README: README shows each command's usage line as
# `HOST COMMAND --help` prints it. The commands are those `HOST --help`
# lists; a usage is the lines from "Usage:" to the first blank one, in the
# help and in README alike (where a code block's end also ends it).
set -u
host=$1 readme=$2
commands=$("$host" --help | sed -n '/^Commands:$/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
if [ -z "$commands" ]; then
  echo "FAIL: orvane-host --help should list its commands under 'Commands:', but none were found"
  exit 1
fi
failed=0
for command in $commands; do
  help=$("$host" "$command" --help | sed -n '/^Usage: /,/^$/p' | sed '/^$/d')
  shown=$(awk -v command="$command" '
    index($0, "Usage: orvane-host " command " ") == 1 || $0 == "Usage: orvane-host " command { on = 1 }
    on && (/^$/ || /^```/) { exit }
    on { print }' "$readme")
  if [ -z "$help" ]; then
    echo "FAIL: orvane-host $command --help should print a 'Usage:' line, but printed none"
    failed=1
  elif [ "$shown" != "$help" ]; then
    echo "FAIL: README should show the usage of $command as --help prints it:"
    echo "$help" | sed 's/^/  help:   /'
    echo "${shown:-(no usage of $command in README)}" | sed 's/^/  README: /'
    failed=1
  else
    echo "same: $command"
  fi
done
[ "$failed" -eq 0 ] && echo "PASS: README shows every command's usage as --help prints it"
exit "$failed"
