#!/bin/sh
# check_disk_space.sh - checks that the file systems the product installs to
# have room for it. Exit 0 when they have; 2 with a message naming each place
# that is short, the space needed and the space free; 1 when the space cannot
# be measured (the installer then goes on).
#
# The space needed on a file system is what the medium's Manifest puts there:
# every file rounded up to 4 KB blocks, plus a tenth and 1024 KB for margin.
set -u
LC_ALL=C
export LC_ALL

here=${0%/*}
[ "$here" != "$0" ] || here=.
top=$here/..
manifest=$top/Manifest
INSTALLED_MANIFEST=/usr/share/corvane-management-console/Manifest

if [ ! -r "$manifest" ]; then
  echo "Cannot read $manifest to measure the space needed."
  exit 1
fi

# Prints "KB PLACE" for each file the installation writes: the installed
# manifest, and every file and configuration file of the manifest.
sizes() {
  printf '%s %s\n' "$INSTALLED_MANIFEST" Manifest
  awk '$1 == "file" || $1 == "conf" { print $3, $4 }' "$manifest"
}

tab=$(printf '\t')
# For each file: file system, free KB, KB needed, place (the target's directory).
table=$(sizes | while read -r target source; do
  bytes=$(wc -c 2>/dev/null <"$top/$source") || bytes=0
  kb=$(((bytes + 4095) / 4096 * 4)) # whole 4 KB blocks
  place=${target%/*}
  [ -n "$place" ] || place=/
  # The nearest directory that exists now tells the file system.
  probe=$place
  while [ ! -d "$probe" ]; do
    probe=${probe%/*}
    [ -n "$probe" ] || probe=/
  done
  # POSIX df: one header line, then "device blocks used available capacity mount".
  line=$(df -Pk -- "$probe" 2>/dev/null | awk 'NR > 1 { line = $0 } END { print line }')
  set -f
  # shellcheck disable=SC2086
  set -- $line
  set +f
  if [ $# -lt 6 ]; then
    echo "error${tab}cannot measure the free space of $probe"
    continue
  fi
  avail=$4
  shift 5
  printf '%s\t%s\t%s\t%s\n' "$*" "$avail" "$kb" "$place"
done)

# One file system a line: its mount point, the places on it, needed and free KB.
report=$(printf '%s\n' "$table" | awk -F '\t' '
  $1 == "error" { print "Cannot check the disk space: " $2 "."; failed = 1; exit 1 }
  $1 != "" {
    if (!($1 in need)) { order[++n] = $1; places[$1] = "" }
    need[$1] += $3
    free[$1] = $2
    if (index(", " places[$1] ", ", ", " $4 ", ") == 0)
      places[$1] = places[$1] (places[$1] == "" ? "" : ", ") $4
  }
  END {
    if (failed) exit 1
    for (i = 1; i <= n; i++) {
      fs = order[i]
      total = need[fs] + int(need[fs] / 10) + 1024
      if (free[fs] + 0 < total)
        printf "Not enough disk space for %s (file system mounted on %s): %d KB needed, %d KB free.\n", places[fs], fs, total, free[fs]
    }
  }')
status=$?

if [ -n "$report" ]; then
  printf '%s\n' "$report"
fi
if [ "$status" -ne 0 ]; then
  exit 1
fi
[ -z "$report" ] || exit 2
exit 0
