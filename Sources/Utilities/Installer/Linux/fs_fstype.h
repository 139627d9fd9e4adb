// fs_fstype.h - file-system type numbers as statfs reports them (the
// super-block magic numbers of Linux), and what the library makes of them.
#ifndef CVN_FS_FSTYPE_H
#define CVN_FS_FSTYPE_H

/// True for ISO 9660 (0x9660).
bool fs_type_is_iso9660(unsigned long type);
/// True for ext2/ext3/ext4 (0xEF53, shared), ReiserFS (0x52654973) and
/// GFS/GFS2 (0x01161970); every other type counts as non-local.
bool fs_type_is_local(unsigned long type);

#endif  // CVN_FS_FSTYPE_H
