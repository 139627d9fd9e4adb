// Copying a list of files into a directory and removing a tree, through
// the shell and the command runner (so each command and its output are
// logged).
#include "misc.h"
#include "shell_commands.h"

int copy_files_array(const char *const *copy_files, const char *dest_path) {
  if (copy_files == nullptr) return 0;
  for (const char *const *file = copy_files; *file != nullptr; ++file) {
    if (check_file(*file) != 0) continue;  // missing or not a regular file
    if (dest_path == nullptr) return 1;
    if (execCmd(copy_into_command(*file, dest_path).c_str()) != 0) return 1;
  }
  return 0;
}

int remove_directory(const char *path) {
  if (path == nullptr) return -1;
  return execCmd(remove_directory_command(path).c_str());
}
