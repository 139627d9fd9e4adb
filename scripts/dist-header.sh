#!/bin/sh
# The script at the head of the self-extracting .run archive; the payload, a
# gzip-compressed tar of the medium, follows its last line.  scripts/dist.sh
# has makeself build the archive with this script as its header: each
# @NAME@ below becomes the archive's value, on the same line, so the
# script's length in lines (skip) stays what makeself counted.
#
#   sh FILE.run [OPTIONS] [-- INSTALLER-ARGUMENTS]
#
# verifies the payload, makes a new directory (mktemp -d) in the first of
# TMPDIR, /tmp, /var/tmp and the archive's own directory in which programs
# can run and the medium fits, unpacks the medium there, runs bin/install
# with the arguments after --, removes the directory and ends with the
# installer's exit code.  Every message of the archive's own goes to
# standard error: standard output carries only the installer's.
#
# The archive's own exit codes (none is one of the installer's 0, 1, 2, 10
# or 128 + N):
#   1   an unknown option; cannot verify, make a directory or unpack
#   2   the archive is damaged or cut off
#   3   no directory to unpack into in which programs can run (all mounted
#       noexec) or with room for the medium
#   15  stopped by a signal (after the installer has ended)

skip='@SKIP@'
size='@SIZE@'
sha256='@SHA256@'
usize='@USIZE@'
label='@LABEL@'
date='@DATE@'
script='@SCRIPT@'

unset CDPATH

quiet=n
run=y
keep=n
target=
diskcheck=y
tmpdir=

say() {
  [ "$quiet" = y ] || printf '%s\n' "$*" >&2
}

say_part() {
  [ "$quiet" = y ] || printf '%s' "$*" >&2
}

err() {
  printf '%s\n' "$*" >&2
}

usage() {
  cat >&2 <<EOF
$label

Usage: sh $0 [OPTIONS] [-- INSTALLER-ARGUMENTS]

  --help          this text
  --info          what the archive holds: label, size, packaging date
  --list          the files of the medium
  --check         verifies the archive's checksum and size (exit code 2 when damaged)
  --tar ARGS...   runs tar ARG1 - ARGS... on the medium (e.g. --tar xOf ./Manifest)
  --quiet         no messages of the archive's own but errors
  --noexec        only unpacks, does not run the installer
  --keep          keeps the unpacked medium in its temporary directory
  --target DIR    unpacks into DIR (made if missing) and keeps it there
  --nodiskspace   unpacks without checking the free space
  --              the installer's arguments follow

The medium unpacks into a new directory in the first of TMPDIR, /tmp,
/var/tmp and the archive's own directory in which programs can run (not
mounted noexec) and the medium ($usize KB) fits.
EOF
}

# The archive as an absolute path: the installer runs in another directory.
archive_dir=$(cd -- "$(dirname -- "$0")" && pwd -P) || {
  err "Cannot find the archive's directory from $0."
  exit 1
}
archive=$archive_dir/$(basename -- "$0")

# Once the temporary directory exists, every way out removes it: the end of
# the installer, an error of the archive's own, and a signal.  A signal is
# handled only once the installer has ended (the shell waits for it; the
# installer gets the signal itself when it goes to the process group).  The
# cleanup ignores SIGPIPE, so that a reader of the output that has gone
# (Ctrl-C on `sh FILE.run | tee log`) cannot stop it, and a further signal.
# Signals trapped here are reset to their defaults in the installer and its
# children; none of them inherits an ignored signal from this script.
# shellcheck disable=SC2317  # (called by trap)
cleanup() {
  trap '' HUP INT QUIT PIPE TERM
  if [ -n "$tmpdir" ] && [ "$keep" = n ]; then
    cd / && rm -rf -- "$tmpdir"
  fi
  tmpdir=
}

# shellcheck disable=SC2317  # (called by trap)
stopped() {
  trap '' HUP INT QUIT PIPE TERM
  err "Signal caught, cleaning up"
  cleanup
  exit 15
}

trap cleanup 0
trap stopped HUP INT QUIT PIPE TERM

while [ $# -gt 0 ]; do
  case $1 in
  -h | --help)
    usage
    exit 0
    ;;
  -q | --quiet)
    quiet=y
    shift
    ;;
  --info)
    printf 'Identification: %s\nUncompressed size: %s KB\nCompression: gzip\nDate of packaging: %s\nScript run after extraction: %s\n' \
      "$label" "$usize" "$date" "$script"
    exit 0
    ;;
  --lsm)
    echo "No LSM."
    exit 0
    ;;
  --list)
    list=y
    break
    ;;
  --tar)
    if [ $# -lt 2 ]; then
      usage
      exit 1
    fi
    tar_op=$2
    shift 2
    break
    ;;
  --check)
    check=y
    break
    ;;
  --noexec)
    run=n
    shift
    ;;
  --keep)
    keep=y
    shift
    ;;
  --target)
    if [ $# -lt 2 ]; then
      usage
      exit 1
    fi
    keep=y
    target=${2:-.}
    shift 2
    ;;
  --nodiskspace)
    diskcheck=n
    shift
    ;;
  --noprogress | --nox11 | --nochown | --accept | --noexec-cleanup)
    # makeself's options that change nothing here, accepted for the
    # scripts that pass them.
    shift
    ;;
  --)
    shift
    break
    ;;
  -*)
    err "Unrecognized flag : $1"
    usage
    exit 1
    ;;
  *)
    break
    ;;
  esac
done

offset=$(head -n "$skip" "$archive" | wc -c | tr -d ' ')

payload() {
  tail -c "+$((offset + 1))" "$archive"
}

verify() {
  say_part "Verifying archive integrity..."
  fsize=$(wc -c <"$archive" | tr -d ' ')
  if [ -z "$fsize" ] || [ "$((fsize - offset))" -ne "$size" ]; then
    err " Unexpected archive size."
    exit 2
  fi
  if command -v sha256sum >/dev/null 2>&1; then
    sum=$(payload | sha256sum | cut -c1-64)
  elif command -v shasum >/dev/null 2>&1; then
    sum=$(payload | shasum -a 256 | cut -c1-64)
  else
    err " Cannot verify the archive: neither sha256sum nor shasum is installed."
    exit 1
  fi
  if [ "$sum" != "$sha256" ]; then
    err "Error in SHA256 checksums: $sum is different from $sha256"
    exit 2
  fi
  say " All good."
}

if [ "${list:-}" = y ]; then
  payload | gzip -cd | tar tvf -
  exit
fi
if [ -n "${tar_op:-}" ]; then
  payload | gzip -cd | tar "$tar_op" - "$@"
  exit
fi
if [ "${check:-}" = y ]; then
  verify
  exit 0
fi

# The payload is verified before anything is made or unpacked.
if [ "${SETUP_NOCHECK:-}" != 1 ]; then
  verify
fi

# Whether a program can run from directory $1: an executable file made
# there is run.  On a file system mounted noexec its execution is refused.
can_run() {
  probe=$1/.can-run
  printf '#!/bin/sh\nexit 0\n' >"$probe" && chmod 0700 "$probe" && "$probe" >/dev/null 2>&1
  probed=$?
  rm -f -- "$probe"
  return "$probed"
}

# Whether the medium can be unpacked into directory $1 (and the installer
# run there); otherwise `why` says why not.
fits() {
  if [ "$run" = y ] && ! can_run "$1"; then
    why="programs cannot run there (mounted noexec?)"
    return 1
  fi
  if [ "$diskcheck" = y ]; then
    free=$(df -kP -- "$1" 2>/dev/null | awk 'NR == 2 { print $4 }')
    if [ -n "$free" ] && [ "$free" -lt "$usize" ]; then
      why="only $free KB free, $usize KB needed"
      return 1
    fi
  fi
  return 0
}

if [ -n "$target" ]; then
  if ! mkdir -p -- "$target"; then
    err "Cannot create the directory $target."
    exit 1
  fi
  if ! fits "$target"; then
    err "Cannot unpack into $target: $why."
    exit 3
  fi
  tmpdir=$target
else
  # The candidates, each once (TMPDIR may be /tmp, the archive may lie in
  # /var/tmp), with what is wrong with those that do not do.
  tried=
  failed=
  nl='
'
  for candidate in "${TMPDIR:-}" /tmp /var/tmp "$archive_dir"; do
    [ -n "$candidate" ] || continue
    case $candidate in
    "${TMPDIR:-}") name="$candidate (TMPDIR)" ;;
    "$archive_dir") name="$candidate (the archive's directory)" ;;
    *) name=$candidate ;;
    esac
    if ! real=$(cd -- "$candidate" 2>/dev/null && pwd -P); then
      failed="$failed$nl  $name: not a directory"
      continue
    fi
    case "$nl$tried$nl" in
    *"$nl$real$nl"*) continue ;;
    esac
    tried="$tried$nl$real"
    # mktemp makes the directory under a name no other user can foresee,
    # mode 0700, and fails rather than use anything already there.
    if ! tmpdir=$(mktemp -d "$real/corvane-mc.XXXXXXXXXX" 2>/dev/null) || [ -z "$tmpdir" ]; then
      tmpdir=
      failed="$failed$nl  $name: cannot make a directory there"
      continue
    fi
    if fits "$tmpdir"; then
      break
    fi
    rm -rf -- "$tmpdir"
    tmpdir=
    failed="$failed$nl  $name: $why"
  done
  if [ -z "$tmpdir" ]; then
    err "Cannot run the installer: no directory to unpack it into both allows running programs (is not mounted noexec) and has room for it:$failed"
    err "Set TMPDIR to a directory on a file system that is not mounted noexec and has $usize KB free, or unpack with --target DIR --noexec and run DIR/bin/install."
    exit 3
  fi
  if [ -n "$failed" ]; then
    say "Not unpacking in:$failed"
    say "Unpacking in $(dirname -- "$tmpdir") instead."
  fi
  # Readable as a directory made with mkdir would be; only its creation
  # needed the private mode.
  chmod "$(printf '%o' "$((0777 & ~0$(umask)))")" "$tmpdir"
fi

say_part "Uncompressing $label..."
if ! payload | gzip -cd | (cd -- "$tmpdir" && tar xpf -); then
  say ""
  err "Unable to decompress $archive"
  exit 1
fi
say " done."

if [ "$run" = n ]; then
  if [ "$keep" = y ] && [ -z "$target" ]; then
    say "The medium is in $tmpdir."
  fi
  exit 0
fi
if [ "$keep" = y ] && [ -z "$target" ]; then
  say "The medium stays in $tmpdir."
fi
cd -- "$tmpdir" || exit 1
"$script" "$@"
res=$?
exit "$res"
