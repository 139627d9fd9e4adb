#!/bin/sh
# Configures and builds everything into ./build (or $CVN_BUILD_DIR):
# the program, the sample medium, the tests and the tools.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${CVN_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
