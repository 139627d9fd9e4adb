// File-system types told apart by the type number statfs reports.
#include "fs_fstype.h"

#include <sys/vfs.h>

#include <cerrno>
#include <cstring>

#include "misc.h"

namespace {
constexpr unsigned long kIso9660 = 0x9660;
constexpr unsigned long kExt2 = 0xEF53;  // ext2, ext3 and ext4 share it
constexpr unsigned long kReiserFs = 0x52654973;
constexpr unsigned long kGfs = 0x01161970;  // GFS and GFS2

/// The type number of the file system holding `path`; false (logged) when
/// statfs fails.
bool fs_type_number(const char *path, unsigned long *type) {
  struct statfs info;
  if (path == nullptr || statfs(path, &info) != 0) {
    const int error = path == nullptr ? EFAULT : errno;
    write_log("Can't statfs: %s %s.\n", std::strerror(error), path ? path : "(null)");
    return false;
  }
  *type = static_cast<unsigned long>(info.f_type);
  return true;
}
}  // namespace

bool fs_type_is_iso9660(unsigned long type) { return type == kIso9660; }

bool fs_type_is_local(unsigned long type) {
  return type == kExt2 || type == kReiserFs || type == kGfs;
}

int is_isofs(const char *path) {
  unsigned long type;
  if (!fs_type_number(path, &type)) return 0;
  return fs_type_is_iso9660(type) ? 1 : 0;
}

int is_nonlocal(const char *path) {
  unsigned long type;
  if (!fs_type_number(path, &type)) return 0;
  return fs_type_is_local(type) ? 0 : 1;
}
