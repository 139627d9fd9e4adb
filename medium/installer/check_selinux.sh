#!/bin/sh
# check_selinux.sh - exits 0 when SELinux is enabled on this host (enforcing
# or permissive), 1 otherwise. Prints one line saying what it found.
set -u

# getenforce, where installed, knows best.
if command -v getenforce >/dev/null 2>&1; then
  mode=$(getenforce 2>/dev/null)
  case $mode in
    Enforcing | Permissive)
      echo "SELinux is enabled ($mode)."
      exit 0
      ;;
    Disabled)
      echo "SELinux is disabled."
      exit 1
      ;;
  esac
  # Anything else: look at the file system below.
fi

# An enabled SELinux has its file system mounted, with an "enforce" file
# holding 1 (enforcing) or 0 (permissive).
mounted=$(awk '$3 == "selinuxfs" { print $2 }' /proc/mounts 2>/dev/null)
for dir in $mounted /sys/fs/selinux /selinux; do
  if [ -f "$dir/enforce" ]; then
    echo "SELinux is enabled ($dir)."
    exit 0
  fi
done
echo "SELinux is not enabled."
exit 1
