#!/bin/sh
# compare_modules.sh SAMPLES EXPECTED HOST...: runs HOST (a command line that
# reads sample lines) on SAMPLES and compares its answers with EXPECTED, the
# Linux module's, line by line. Any difference fails and names the first
# differing sample.
set -u
samples=$1 expected=$2
shift 2
answers=$(mktemp)
trap 'rm -f "$answers"' EXIT
"$@" <"$samples" >"$answers"
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: '$*' exited with status $status"
  exit 1
fi
if cmp -s "$expected" "$answers"; then
  echo "PASS: $(wc -l <"$answers") samples answered as the Linux module answers them, bit for bit"
  exit 0
fi
awk -v answers="$answers" -v samples="$samples" '
  { if ((getline seen < answers) <= 0) seen = "(no answer)"
    getline sample < samples
    if ($0 != seen) {
      printf "FAIL: sample %d (%s): the Linux module answers %s, this one %s\n", NR, sample, $0, seen
      failed = 1
      exit 1 } }
  END { if (!failed && (getline extra < answers) > 0) print "FAIL: more answers than samples" }
' "$expected"
exit 1
