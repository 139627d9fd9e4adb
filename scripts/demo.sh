#!/bin/sh
# Builds the sample medium and runs the installer on it: the interactive
# wizard when started from a terminal, an unattended installation otherwise.
#
# By default the run happens in a throwaway sandbox (a private mount
# namespace in which /usr and /etc are overlaid and /var/log and the kernel's
# printk setting are replaced), so it changes nothing on this host; what the
# run installed and logged is shown afterwards and then thrown away.
# Arguments are passed to the installer (-i, -r, -f, --log-path ...).
# Run as root.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${CVN_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" >/dev/null
medium=$build/medium

if [ $# -eq 0 ] && [ ! -t 0 ]; then
  set -- -i
  echo "No terminal: running an unattended installation (-i)."
fi

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT INT TERM
printf '/usr\n/etc\n' > "$sandbox/overlays"
cat /proc/sys/kernel/printk > "$sandbox/printk"
echo "Running $medium/bin/install $* in a throwaway sandbox: nothing changes on this host."
[ -t 0 ] && sleep 2

status=0
"$top/scripts/sandbox-run" "$sandbox" "$medium/bin/install" "$@" || status=$?

echo
echo "The installer ended with exit code $status."
echo "Its log (/var/log/corvane-mc-install.log in the sandbox):"
echo "--------------------------------------------------------------------------------"
cat "$sandbox/varlog/corvane-mc-install.log" 2>/dev/null || echo "(no log)"
echo "--------------------------------------------------------------------------------"
echo "What the run changed under /usr and /etc in the sandbox:"
(cd "$sandbox/upper" && find . -mindepth 1 | sed 's|^\./|/|' | sort) || true
exit "$status"
