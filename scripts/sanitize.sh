#!/bin/sh
# Builds and tests the sanitizer builds beside the normal build BUILD
# ($CVN_BUILD_DIR, else ./build):
#
#   asan  BUILD-asan: everything built with AddressSanitizer (leaks
#         included) and UndefinedBehaviorSanitizer; runs every test.
#   tsan  BUILD-tsan: the unit tests, the program and the runner driver
#         built with ThreadSanitizer; runs the unit tests and the terminal
#         tests of the runners, whose busy indicator draws from a thread.
#
# Arguments name the builds to run (default: asan tsan).  Any sanitizer
# report fails the run: the tests' sanitizer_reports check lists every
# report file that a process of the tests left in BUILD-*/sanitizer-reports.
# Run as root, like scripts/test.sh.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${CVN_BUILD_DIR:-$top/build}
[ $# -gt 0 ] || set -- asan tsan

configure() {
  cmake -S "$top" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCVN_SANITIZE="$2" >/dev/null
}

for kind in "$@"; do
  case $kind in
    asan)
      configure "$build-asan" address,undefined
      cmake --build "$build-asan"
      ctest --test-dir "$build-asan" --output-on-failure --timeout 900
      ;;
    tsan)
      configure "$build-tsan" thread
      cmake --build "$build-tsan" --target unit_tests install_program runner_driver
      ctest --test-dir "$build-tsan" --output-on-failure --timeout 900 \
        -R '^(unit_tests|test_runners_terminal)$'
      ;;
    *)
      echo "sanitize.sh: unknown build $kind (asan, tsan)" >&2
      exit 2
      ;;
  esac
done
