#!/bin/sh
# Builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer into BUILD-fuzz (BUILD: $CVN_BUILD_DIR,
# else ./build), replays every saved regression input of
# fuzz/regressions/TARGET/, then fuzzes each target for CVN_FUZZ_SECONDS
# seconds (default 12) from its seed corpus fuzz/corpus/TARGET/.
#
# Arguments name the targets to run (default: all).  New inputs that reach
# new code are kept in BUILD-fuzz/corpus/TARGET/, never in the source tree.
# An input that makes a target fail is saved in BUILD-fuzz/artifacts/ and
# the run fails; once the fault is fixed, the input goes into
# fuzz/regressions/TARGET/ so that every later run replays it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${CVN_BUILD_DIR:-$top/build}
out=$build-fuzz
seconds=${CVN_FUZZ_SECONDS:-12}
if [ $# -eq 0 ]; then
  for corpus in "$top"/fuzz/corpus/*/; do set -- "$@" "$(basename "$corpus")"; done
fi

cmake -S "$top" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCVN_SANITIZE=address,undefined -DCVN_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out" --target fuzz_targets

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
mkdir -p "$out/artifacts" "$out/logs"
failed=""
for target in "$@"; do
  program=$out/fuzz/fuzz_$target
  log=$out/logs/$target.log
  regressions=$top/fuzz/regressions/$target
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if ! "$program" "$regressions"/* >"$log" 2>&1; then
      tail -n 100 "$log"
      echo "fuzz $target: a regression input of $regressions fails again" >&2
      failed="$failed $target"
      continue
    fi
    echo "fuzz $target: $(ls "$regressions" | wc -l) regression input(s) pass"
  fi
  mkdir -p "$out/corpus/$target"
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$out/artifacts/$target-" \
       "$out/corpus/$target" "$top/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz $target: $(grep -E '^Done [0-9]+ runs' "$log" || echo 'done'), no fault"
  else
    tail -n 100 "$log"
    echo "fuzz $target: found a fault; the input is in $out/artifacts/ (see above)." >&2
    echo "  Once it is fixed, copy the input into fuzz/regressions/$target/." >&2
    failed="$failed $target"
  fi
done
if [ -n "$failed" ]; then
  echo "fuzz: failed:$failed" >&2
  exit 1
fi
