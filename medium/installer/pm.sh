#!/bin/sh
# pm.sh - finds and installs the distribution packages that a product needs.
#
#   pm.sh --check CODENAME
#       Prints the missing packages of the product, one a line, "m NAME" for
#       a mandatory and "o NAME" for an optional one, mandatory ones first.
#       Exit 0; 124 when the host has neither dpkg nor rpm, after printing
#       every listed package in the same form (to be installed by hand).
#   pm.sh --install CODENAME --logfile PATH
#       Installs the missing packages with apt-get (dnf, yum or zypper on RPM
#       hosts), appending the package manager's output to PATH. Exit 0 with
#       the optional packages left uninstalled printed, 123 when another
#       process holds the package manager's lock, 1 with the packages still
#       missing printed (mandatory first) when the installation failed.
#
# The product's packages are listed in packages.CODENAME beside this script.
# Exit 2 for a bad command line or an unusable package list. Standard output
# carries nothing but the package list; details go to the log.
set -u
LC_ALL=C
export LC_ALL

PROG=pm.sh
here=${0%/*}
[ "$here" != "$0" ] || here=.

action=
codename=
logfile=

usage() {
  cat >&2 <<EOF
Usage: $PROG --check CODENAME
       $PROG --install CODENAME --logfile PATH
EOF
  exit 2
}

# Appends a time-stamped line to the log; without a usable log it is skipped.
log() {
  [ -n "$logfile" ] || return 0
  { printf '%s: %s: %s\n' "$(date +%Y-%m-%dT%T%z)" "$PROG" "$*" >>"$logfile"; } 2>/dev/null
  return 0
}

# Appends a command's output to the log, each line stamped.
log_output() {
  [ -n "$logfile" ] && [ -n "$1" ] || return 0
  stamp=$(date +%Y-%m-%dT%T%z)
  { printf '%s\n' "$1" | sed "s|^|$stamp: $PROG: |" >>"$logfile"; } 2>/dev/null
  return 0
}

fatal() {
  printf '%s: %s\n' "$PROG" "$*" >&2
  log "error: $*"
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --check | --install)
      [ -z "$action" ] || usage
      [ $# -ge 2 ] || usage
      action=${1#--}
      codename=$2
      shift
      ;;
    --logfile)
      [ $# -ge 2 ] || usage
      logfile=$2
      shift
      ;;
    --logfile=*) logfile=${1#--logfile=} ;;
    *) usage ;;
  esac
  shift
done
[ -n "$action" ] || usage
case $codename in
  '' | *[!a-z0-9_-]*) fatal "bad product code name '$codename'" ;;
esac

# ---------------------------------------------------------------- the list

list=$here/packages.$codename
if [ ! -f "$list" ] || [ ! -r "$list" ]; then fatal "no package list for '$codename' ($list)"; fi

mandatory=
optional=
lineno=0
while IFS= read -r line || [ -n "$line" ]; do
  lineno=$((lineno + 1))
  set -f
  # shellcheck disable=SC2086
  set -- $line
  set +f
  [ $# -gt 0 ] || continue
  case $1 in '#'*) continue ;; esac
  [ $# -eq 2 ] || fatal "$list:$lineno: expected 'm NAME' or 'o NAME'"
  case $2 in
    [A-Za-z0-9]*) ;;
    *) fatal "$list:$lineno: bad package name '$2'" ;;
  esac
  case $2 in
    *[!A-Za-z0-9.+_:-]*) fatal "$list:$lineno: bad package name '$2'" ;;
  esac
  case $1 in
    m) mandatory="$mandatory $2" ;;
    o) optional="$optional $2" ;;
    *) fatal "$list:$lineno: mark '$1' is neither m nor o" ;;
  esac
done <"$list"

# Prints "MARK NAME" for each name given after the mark.
print_marked() {
  mark=$1
  shift
  for p in "$@"; do printf '%s %s\n' "$mark" "$p"; done
}

# ---------------------------------------------------------------- the host

if command -v dpkg-query >/dev/null 2>&1; then
  family=dpkg
elif command -v rpm >/dev/null 2>&1; then
  family=rpm
else
  family=none
fi

is_installed() {
  case $family in
    dpkg)
      # "install ok installed", "hold ok installed": configured and in place;
      # half-installed or only-configuration states count as missing.
      dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q ' installed$'
      ;;
    rpm) rpm -q --quiet "$1" 2>/dev/null ;;
  esac
}

# Sets $miss_m and $miss_o to the names of the missing packages.
find_missing() {
  miss_m=
  miss_o=
  for p in $mandatory; do is_installed "$p" || miss_m="$miss_m $p"; done
  for p in $optional; do is_installed "$p" || miss_o="$miss_o $p"; done
}

if [ "$family" = none ]; then
  log "neither dpkg nor rpm found: the packages must be installed by hand"
  # shellcheck disable=SC2086
  print_marked m $mandatory
  # shellcheck disable=SC2086
  print_marked o $optional
  exit 124
fi

find_missing
if [ "$action" = check ]; then
  # shellcheck disable=SC2086
  print_marked m $miss_m
  # shellcheck disable=SC2086
  print_marked o $miss_o
  exit 0
fi

# ---------------------------------------------------------------- install

log "installing the packages of '$codename'"
if [ -z "$miss_m$miss_o" ]; then
  log "every package is installed already"
  exit 0
fi

tool=
if [ "$family" = dpkg ]; then
  command -v apt-get >/dev/null 2>&1 && tool=apt-get
else
  for t in dnf yum zypper; do
    if command -v "$t" >/dev/null 2>&1; then
      tool=$t
      break
    fi
  done
fi

updated=0
# Runs the package manager once for the packages given. Returns its status,
# or 123 when it could not take its lock.
run_pm() {
  log "running $tool for:$*"
  case $tool in
    apt-get)
      out=$(DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        -o DPkg::Lock::Timeout=0 \
        -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold \
        "$@" </dev/null 2>&1)
      ;;
    dnf) out=$(dnf -y --setopt=exit_on_lock=True install "$@" </dev/null 2>&1) ;;
    yum) out=$(yum -y --setopt=exit_on_lock=1 install "$@" </dev/null 2>&1) ;;
    zypper) out=$(zypper --non-interactive install "$@" </dev/null 2>&1) ;;
  esac
  status=$?
  log_output "$out"
  log "$tool exited with status $status"
  [ "$status" -ne 0 ] || return 0
  case $tool in
    apt-get)
      case $out in
        *"Could not get lock"* | *"Unable to acquire the dpkg frontend lock"* | *"Unable to lock"*)
          return 123
          ;;
      esac
      ;;
    dnf | yum) [ "$status" -ne 200 ] || return 123 ;; # exit_on_lock
    zypper) [ "$status" -ne 7 ] || return 123 ;;      # another zypper holds the lock
  esac
  return "$status"
}

# Runs the package manager; when apt-get does not know a package, its lists
# may be stale: they are refreshed once and the installation tried again.
try_install() {
  run_pm "$@"
  result=$?
  if [ "$result" -ne 0 ] && [ "$result" -ne 123 ] && [ "$tool" = apt-get ] &&
    [ "$updated" = 0 ]; then
    case $out in
      *"Unable to locate package"* | *"has no installation candidate"* | *"Failed to fetch"*)
        updated=1
        log "refreshing the package lists"
        out=$(DEBIAN_FRONTEND=noninteractive apt-get update -q -o DPkg::Lock::Timeout=0 \
          </dev/null 2>&1)
        status=$?
        log_output "$out"
        log "apt-get update exited with status $status"
        if [ "$status" -eq 0 ]; then
          run_pm "$@"
          result=$?
        fi
        ;;
    esac
  fi
  return "$result"
}

if [ -z "$tool" ]; then
  log "error: no package installer (apt-get, dnf, yum, zypper) found"
else
  # shellcheck disable=SC2086
  try_install $miss_m $miss_o
  result=$?
  [ "$result" -ne 123 ] || exit 123
  if [ "$result" -ne 0 ] && [ -n "$miss_m" ] && [ -n "$miss_o" ]; then
    # An optional package the distribution lacks fails the whole transaction:
    # the mandatory ones alone may still go through.
    log "trying the mandatory packages alone"
    # shellcheck disable=SC2086
    try_install $miss_m
    [ $? -ne 123 ] || exit 123
  fi
fi

# What is installed now decides, whatever the package manager said.
find_missing
# shellcheck disable=SC2086
print_marked m $miss_m
# shellcheck disable=SC2086
print_marked o $miss_o
if [ -n "$miss_m" ]; then
  log "error: mandatory packages still missing:$miss_m"
  exit 1
fi
[ -z "$miss_o" ] || log "optional packages left out:$miss_o"
log "done"
exit 0
