#!/bin/sh
# Runs a benchmark with the text UI drawn in a tmux pane of 80x25 (a tmux
# server of its own), and prints its figures.
#   tools/bench_runners_tui.sh [BUILD_DIR] [bench_runners options...] [BENCHMARK]
# BENCHMARK is progress (the default), packages or all.  The program reads the
# pane back through `tmux capture-pane` (its --screen option) to check what
# the window shows at the end.
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
bench=$(cd "$build/tools" && pwd)/bench_runners
which=progress
for arg in "$@"; do
  case $arg in progress|packages|command|all) which= ;; esac
done
work=$(mktemp -d /tmp/cvn-bench-XXXXXX)
trap 'tmux -S "$work/sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'set -g status off\nset -g remain-on-exit off\n' > "$work/tmux.conf"
: > "$work/report"
screen="tmux -S $work/sock capture-pane -p -t bench"
cmd="$bench --tui --report $work/report --screen '$screen' $* $which; tmux -S $work/sock wait-for -S finished"
tmux -S "$work/sock" -f "$work/tmux.conf" new-session -d -s bench -x 80 -y 25 -e TERM=screen "$cmd"
tmux -S "$work/sock" wait-for finished
cat "$work/report"
