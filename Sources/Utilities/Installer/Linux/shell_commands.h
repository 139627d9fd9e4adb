// shell_commands.h - the command lines of the shell file operations and of
// the unmount service.  Every path becomes one shell word (shell_path): an
// ordinary path appears as it is, any other is quoted so that it names that
// one file and runs nothing.  The texts have no length limit.
#ifndef CVN_SHELL_COMMANDS_H
#define CVN_SHELL_COMMANDS_H

#include <string>

/// "cd TO; tar -zxf  FROM 2>/dev/null" (two blanks after -zxf).
std::string untar_command(const std::string &from, const std::string &to);
/// "/bin/cp -f FROM TO".
std::string copy_file_command(const std::string &from, const std::string &to);
/// "mkdir -p NAME".
std::string makedir_command(const std::string &name);
/// "/bin/rm -rf NAME".
std::string removedir_command(const std::string &name);
/// "/bin/rm -rf  PATH" (two blanks).
std::string remove_directory_command(const std::string &path);
/// "/bin/cp FILE  DEST" (two blanks).
std::string copy_into_command(const std::string &file, const std::string &dest);
/// "CMD MOUNTPOINT > /dev/null 2>&1"; `cmd` is a command with its options
/// and is taken as it is, the mount point is one word.
std::string umount_command(const std::string &cmd, const std::string &mount_point);

#endif  // CVN_SHELL_COMMANDS_H
