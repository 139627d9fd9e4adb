/*
 * Builds the command lines of the shell file operations by joining fixed command texts with paths,
 * each path made one shell word by shell_path; the strings are only returned, never run here.
 */
#include "shell_commands.h"

#include "shell_quote.h"

std::string untar_command(const std::string &from, const std::string &to) {
  // tar runs in TO after the cd, so a relative FROM is looked up inside TO, not in the caller's
  // directory.
  return "cd " + shell_path(to) + "; tar -zxf  " + shell_path(from) + " 2>/dev/null";
}

std::string copy_file_command(const std::string &from, const std::string &to) {
  return "/bin/cp -f " + shell_path(from) + " " + shell_path(to);
}

std::string makedir_command(const std::string &name) { return "mkdir -p " + shell_path(name); }

std::string removedir_command(const std::string &name) { return "/bin/rm -rf " + shell_path(name); }

std::string remove_directory_command(const std::string &path) {
  return "/bin/rm -rf  " + shell_path(path);
}

std::string copy_into_command(const std::string &file, const std::string &dest) {
  return "/bin/cp " + shell_path(file) + "  " + shell_path(dest);
}

std::string umount_command(const std::string &cmd, const std::string &mount_point) {
  // cmd goes in unquoted, so its options split into separate words; only the mount point is
  // quoted.
  return cmd + " " + shell_path(mount_point) + " > /dev/null 2>&1";
}
