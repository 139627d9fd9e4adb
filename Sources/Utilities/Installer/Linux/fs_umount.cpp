// Unmounting the medium that holds a directory.
#include <cstdlib>

#include "misc.h"
#include "misc_command.h"
#include "shell_commands.h"

void do_umount(const char *cmd, const char *rpmdir) {
  if (cmd == nullptr) return;
  char *mount_point = rpmdir != nullptr ? get_cd_mpoint(rpmdir) : nullptr;
  const std::string command = umount_command(cmd, mount_point ? mount_point : "/mnt/cdrom");
  std::free(mount_point);
  // Everything goes to /dev/null; the command's result is of no use here.
  const int ignored = run_shell_command(command.c_str());
  (void)ignored;
}
