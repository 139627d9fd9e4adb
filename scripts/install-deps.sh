#!/bin/sh
# Installs every package that building, testing and running the demo need,
# from Debian's archive.  Run as root.  clang 14 with its sanitizer and
# libFuzzer runtimes builds the fuzz targets; llvm-14 brings the symbolizer
# that turns the sanitizers' stack addresses into source lines.  gettext
# builds the message catalogues; the locales of the translated languages,
# and one without a catalogue, let the tests run the installer in them.
# makeself packs the medium into its self-extracting archive; ansible-core
# and ansible-lint run and check the role that installs it on many hosts.
set -eu
packages="cmake ninja-build g++ pkg-config libnewt-dev libslang2-dev libpopt-dev
  libgtest-dev tmux python3 util-linux mount coreutils e2fsprogs genisoimage file make binutils
  clang-14 libclang-rt-14-dev llvm-14 gettext locales makeself ansible-core ansible-lint"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  # shellcheck disable=SC2086
  apt-get install -y --no-install-recommends $missing
fi

# The locales the tests run the installer in, compiled into the system's
# locale archive unless it has them already.
for locale in de_DE fr_FR es_ES; do
  if ! locale -a 2>/dev/null | grep -qix "$locale.utf-\{0,1\}8"; then
    echo "Generating the locale $locale.UTF-8"
    localedef -i "$locale" -c -f UTF-8 "$locale.UTF-8"
  fi
done
