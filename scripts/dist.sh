#!/bin/sh
# dist.sh [--arch ARCH] MEDIUM_DIR OUT_DIR
#
# Packs an installation medium into the files a release ships, in OUT_DIR:
#   NAME.tar.gz   the medium directory as it is, under NAME/
#   NAME.run      a self-extracting archive (makeself, with the script
#                 scripts/dist-header.sh): `sh NAME.run -- -i`
#                 verifies its payload, unpacks it into a temporary
#                 directory, runs bin/install with the arguments after --,
#                 removes the directory and ends with the installer's code
#   SHA256SUMS    the checksums of both
# NAME is corvane-mc-VERSION-linux-ARCH, VERSION the medium's Manifest's
# version and ARCH `uname -m` unless given.
#
# The same medium gives the same bytes: files in name order, owner and group
# 0, modes rwX for the owner and rX for the others, every time stamp set to
# SOURCE_DATE_EPOCH (else the time of the source tree's last commit), and
# gzip headers without a name or time.
set -eu
LC_ALL=C
export LC_ALL
umask 022

arch=$(uname -m)
if [ "${1:-}" = --arch ]; then
  arch=$2
  shift 2
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--arch ARCH] MEDIUM_DIR OUT_DIR" >&2
  exit 2
fi
medium=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)

die() {
  echo "dist.sh: $*" >&2
  exit 1
}

command -v makeself >/dev/null || die "makeself is missing (scripts/install-deps.sh installs it)"
[ -x "$medium/bin/install" ] || die "$medium is not a medium: bin/install is missing"
version=$(awk '$1 == "version" { print $2; exit }' "$medium/Manifest" 2>/dev/null) || true
case $version in
  '' | *[!A-Za-z0-9._+~-]*) die "$medium/Manifest names no version fit for a file name: '$version'" ;;
esac
name=corvane-mc-$version-linux-$arch
label="Corvane Management Console $version"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=0
fi
case $SOURCE_DATE_EPOCH in
  '' | *[!0-9]*) die "SOURCE_DATE_EPOCH is not a number of seconds: $SOURCE_DATE_EPOCH" ;;
esac

# Everything is made in a work directory and moved into place at the end,
# so OUT_DIR never holds a half-written archive.
work=$out/.work
rm -rf "$work"
mkdir -p "$work/stage" "$work/out"
trap 'rm -rf "$work"' 0
trap 'exit 1' 1 2 3 15
cp -R "$medium" "$work/stage/$name"

normalize="--owner=0 --group=0 --numeric-owner --mtime=@$SOURCE_DATE_EPOCH --mode=u=rwX,go=rX"

# shellcheck disable=SC2086
tar -C "$work/stage" --format=ustar --sort=name $normalize -cf "$work/$name.tar" "$name"
gzip -9n <"$work/$name.tar" >"$work/out/$name.tar.gz"
rm -f "$work/$name.tar"

# makeself compresses its tar file through standard input, and gzip then
# records the file's time in its header: a gzip that stores no name and no
# time takes its place.  makeself writes its temporary files to TMPDIR,
# which stays inside the work directory.
#
# The archive's script is scripts/dist-header.sh, not makeself's own:
# makeself sources the file given with --header with its values set (the
# payload's size and checksum, the script's length in lines) and expects it
# to write the head of the archive; header.sh writes dist-header.sh with
# those values put in, each on its line.
header=$top/scripts/dist-header.sh
[ -f "$header" ] || die "$header is missing"
cat >"$work/header.sh" <<'END'
sed -e "s|@SKIP@|$SKIP|" -e "s|@SIZE@|$filesizes|" -e "s|@SHA256@|$SHAsum|" \
  -e "s|@USIZE@|$USIZE|" -e "s|@LABEL@|$LABEL|" -e "s|@DATE@|$DATE|" \
  -e "s|@SCRIPT@|$SCRIPT|" "$CVN_DIST_HEADER" >"$archname"
END
(
  cd "$work"
  mkdir bin
  printf '#!/bin/sh\nexec %s -n "$@"\n' "$(command -v gzip)" >bin/gzip
  chmod 0755 bin/gzip
  PATH=$work/bin:$PATH
  TMPDIR=$work
  CVN_DIST_HEADER=$header
  export PATH TMPDIR CVN_DIST_HEADER
  makeself --quiet --tar-quietly --header "$work/header.sh" --sha256 --nomd5 --nocrc \
    --gzip --complevel 9 \
    --packaging-date "$(date -u -d "@$SOURCE_DATE_EPOCH" '+%a %b %e %H:%M:%S UTC %Y')" \
    --tar-extra "$normalize" \
    "stage/$name" "out/$name.run" "$label" ./bin/install >/dev/null
)

# The script's length (skip) must be where the payload starts, and the
# payload the size the script names.
made=$work/out/$name.run
skip=$(sed -n "s/^skip='\([0-9]*\)'\$/\1/p" "$made")
size=$(sed -n "s/^size='\([0-9]*\)'\$/\1/p" "$made")
if [ -z "$skip" ] || [ -z "$size" ]; then
  die "the archive's script names no length (skip=) or size (size=)"
fi
[ "$(($(head -n "$skip" "$made" | wc -c) + size))" -eq "$(wc -c <"$made")" ] ||
  die "the archive's script is not $skip lines long, or its payload not $size bytes"
chmod 0755 "$made"

(cd "$work/out" && sha256sum "$name.tar.gz" "$name.run" >SHA256SUMS)
rm -f "$out/$name.tar.gz" "$out/$name.run" "$out/SHA256SUMS"
mv "$work/out/$name.tar.gz" "$work/out/$name.run" "$work/out/SHA256SUMS" "$out/"
echo "$out/$name.run"
