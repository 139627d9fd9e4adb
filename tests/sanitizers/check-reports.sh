#!/bin/sh
# check-reports.sh DIR
#
# The last test of a sanitizer build's test run: prints every report file
# the sanitizer runtimes left in DIR (named TEST.asan.PID, TEST.ubsan.PID,
# TEST.tsan.PID after the test whose process wrote it) and fails when there
# is any, so that a report fails the run even when it came from a process
# whose exit status no test looks at.
set -eu
dir=$1
if [ ! -d "$dir" ]; then
  echo "no report directory $dir: the fixture that creates it did not run" >&2
  exit 1
fi
found=0
for report in "$dir"/*; do
  [ -f "$report" ] || continue
  found=$((found + 1))
  echo "==== $(basename "$report")"
  cat "$report"
done
if [ "$found" -gt 0 ]; then
  echo "$found sanitizer report(s) in $dir" >&2
  exit 1
fi
echo "no sanitizer reports"
