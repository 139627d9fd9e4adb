#!/bin/sh
# Installs what is needed, builds, and runs every test (unit tests and the
# black-box and terminal tests of the built program).  Run as root: the
# black-box tests run the installer in private mount namespaces, so they
# change nothing on the host.
#
# After the normal build and its tests come the checked builds beside it:
# the sanitizer builds (scripts/sanitize.sh: AddressSanitizer with
# UndefinedBehaviorSanitizer, and ThreadSanitizer) and the fuzz targets
# (scripts/fuzz.sh).  CVN_QUICK=1 runs the normal part only.  Extra
# arguments go to the normal part's ctest (e.g. -R startup).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"

summary=""
passed=0
failed=0
# stage NAME COMMAND...: runs one stage, notes its time and result, and
# goes on with the next one either way.
stage() {
  name=$1
  shift
  echo "==== $name"
  start=$(date +%s)
  if "$@"; then
    result=passed
    passed=$((passed + 1))
  else
    result=FAILED
    failed=$((failed + 1))
  fi
  summary="$summary$(printf '%-8s %-6s %5d s' "$name" "$result" $(($(date +%s) - start)))
"
}

# (set -e does not apply inside a function run as a condition: each step
# is chained.)
normal() {
  "$top/scripts/build.sh" &&
    ctest --test-dir "${CVN_BUILD_DIR:-$top/build}" --output-on-failure --timeout 900 "$@"
}

stage normal normal "$@"
if [ "${CVN_QUICK:-0}" != 1 ]; then
  stage asan "$top/scripts/sanitize.sh" asan
  stage tsan "$top/scripts/sanitize.sh" tsan
  stage fuzz "$top/scripts/fuzz.sh"
fi

echo "==== stages"
printf '%s' "$summary"
echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
