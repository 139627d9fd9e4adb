// fs_mount_table.h - matching a path against the lines of the mount table.
//
// A line matches `path` when the text after its first blank holds the path
// followed by a blank (anywhere: a path that is the tail of a longer mount
// point matches too).  The kernel writes a blank, tab, line break or
// backslash inside a field as an octal escape ("\040"), so the path is
// written the same way before it is sought, and the fields handed back are
// decoded again.
#ifndef CVN_FS_MOUNT_TABLE_H
#define CVN_FS_MOUNT_TABLE_H

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

/// `path` as the mount table writes it: blank, tab, line break and
/// backslash as "\040", "\011", "\012", "\134".
std::string mount_field_encode(std::string_view path);
/// The reverse: every "\" followed by three octal digits becomes that byte.
std::string mount_field_decode(std::string_view field);

/// Which field of a matching line a lookup wants.
enum class MountField {
  kDevice,  ///< the first field
  kType,    ///< the field after the match; a line without one is passed over
};

/// The wanted field (still encoded) of the line `line` (without its line
/// break) when it matches the encoded path `needle`, else nothing.
std::optional<std::string> mount_line_field(std::string_view line, std::string_view needle,
                                            MountField which);

/// Reads `table` to the end or the first line that yields the wanted field
/// for `path`; returns that field decoded.  Lines are read whole, whatever
/// their length.
std::optional<std::string> mount_table_lookup(std::FILE *table, const std::string &path,
                                              MountField which);

#endif  // CVN_FS_MOUNT_TABLE_H
