#!/bin/sh
# Installs what is needed, builds, and runs every test (unit tests and the
# black-box and terminal tests of the built program).  Run as root: the
# black-box tests run the installer in private mount namespaces, so they
# change nothing on the host.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${CVN_BUILD_DIR:-$top/build}
ctest --test-dir "$build" --output-on-failure --timeout 900 "$@"
