// Simple file operations through the shell and the command runner: each
// command, its output and its exit status are logged.
#include "misc.h"
#include "shell_commands.h"

int untar(const char *from, const char *to) {
  if (from == nullptr || to == nullptr) return -1;
  // Otherwise the cd would fail and tar unpack into the working directory.
  if (check_directory(to) != 0) {
    write_log("untar: %s is not a directory, %s not unpacked\n", to, from);
    return 1;
  }
  return execCmd(untar_command(from, to).c_str());
}

int copy_file(const char *from, const char *to) {
  if (from == nullptr || to == nullptr) return -1;
  return execCmd(copy_file_command(from, to).c_str());
}

int makedir(const char *name) {
  if (name == nullptr) return -1;
  return execCmd(makedir_command(name).c_str());
}

int removedir(const char *name) {
  if (name == nullptr) return -1;
  return execCmd(removedir_command(name).c_str());
}
