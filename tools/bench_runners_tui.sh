#!/bin/sh
# Runs the progress benchmark with the text UI drawn in a tmux pane of 80x25
# (a tmux server of its own), and prints its figures.
#   tools/bench_runners_tui.sh [BUILD_DIR] [bench_runners options...]
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
bench=$(cd "$build/tools" && pwd)/bench_runners
work=$(mktemp -d /tmp/cvn-bench-XXXXXX)
trap 'tmux -S "$work/sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'set -g status off\nset -g remain-on-exit off\n' > "$work/tmux.conf"
: > "$work/report"
cmd="$bench --tui --report $work/report $* progress; tmux -S $work/sock wait-for -S done"
tmux -S "$work/sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -e TERM=screen "$cmd"
tmux -S "$work/sock" wait-for done
cat "$work/report"
