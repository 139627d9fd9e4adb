// The mount-table readers: the device and the file-system type of the first
// line of /proc/mounts that holds a given path after its device field.
#include "fs_mount_table.h"

#include <cstdlib>
#include <cstring>

#include "misc.h"

namespace {
// Only '0' to '7' count, so "\9" or a trailing backslash is copied through unchanged by
// mount_field_decode.
bool is_octal(char c) { return c >= '0' && c <= '7'; }
}  // namespace

// Works byte by byte. Only the four separators the kernel escapes change, each to a backslash and
// three octal digits, so "/mnt/my cd" becomes "/mnt/my\040cd".
std::string mount_field_encode(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    switch (c) {
      case ' ':
        out += "\\040";
        break;
      case '\t':
        out += "\\011";
        break;
      case '\n':
        out += "\\012";
        break;
      case '\\':
        out += "\\134";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string mount_field_decode(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The test i + 3 < size keeps field[i + 3] inside the view, so a backslash with fewer than
    // three following bytes is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) &&
        is_octal(field[i + 2]) && is_octal(field[i + 3])) {
      // Builds the byte from the three octal digits: "\040" gives (0 << 6) | (4 << 3) | 0 = 32, a
      // blank.
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0'));
      // Skips the digits just used; the loop's ++i then steps past the last one.
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::optional<std::string> mount_line_field(std::string_view line, std::string_view needle,
                                            MountField which) {
  // The device is everything before the first blank, and the path is sought only after it, so a
  // device field equal to the path never matches.
  const std::size_t first_blank = line.find(' ');
  if (first_blank == std::string_view::npos) return std::nullopt;
  // The blank after the needle keeps "/mnt" from matching "/mnt/cdrom", though "/media/mnt" still
  // matches as a tail.
  std::string wanted(needle);
  wanted += ' ';
  const std::size_t at = line.find(wanted, first_blank + 1);
  if (at == std::string_view::npos) return std::nullopt;
  if (which == MountField::kDevice) return std::string(line.substr(0, first_blank));
  const std::size_t start = at + wanted.size();
  // The type must be followed by a blank; a line that stops right after its type yields nothing,
  // and the lookup moves on to the next line.
  const std::size_t end = line.find(' ', start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(start, end - start));
}

std::optional<std::string> mount_table_lookup(std::FILE *table, const std::string &path,
                                              MountField which) {
  const std::string needle = mount_field_encode(path);
  char *buffer = nullptr;
  std::size_t capacity = 0;
  std::optional<std::string> found;
  ssize_t n;
  // getline grows buffer as needed, so a line of any length is read whole; the loop ends at the
  // first line that yields the field, or when getline returns -1.
  while (!found && (n = getline(&buffer, &capacity, table)) >= 0) {
    std::string_view line(buffer, static_cast<std::size_t>(n));
    // Drops the line break so that it is not taken as part of the last field.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    // The field is decoded only after matching, because the needle was compared in its encoded
    // form.
    if (auto field = mount_line_field(line, needle, which)) found = mount_field_decode(*field);
  }
  // One free covers the buffer that getline reused and grew across all lines.
  std::free(buffer);
  return found;
}

namespace {
char *lookup_in_mounts(const char *path, MountField which) {
  if (path == nullptr) return nullptr;
  // The "e" in the mode is the glibc flag for close-on-exec.
  std::FILE *table = std::fopen("/proc/mounts", "re");
  if (table == nullptr) return nullptr;
  const std::optional<std::string> found = mount_table_lookup(table, path, which);
  std::fclose(table);
  // The caller frees the strdup'ed copy. NULL is returned for a null path, a table that cannot be
  // opened, or no matching line.
  return found ? strdup(found->c_str()) : nullptr;
}
}  // namespace

char *get_cd_dev(const char *path) { return lookup_in_mounts(path, MountField::kDevice); }

char *get_fs_type(const char *path) { return lookup_in_mounts(path, MountField::kType); }
