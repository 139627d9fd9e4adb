/*
 * Formats the shell line of one installer-cli run into a 4096-byte buffer, which snprintf cuts at
 * 4095 bytes. Of the arguments, only the log path passes through shell_word.
 */
#include "cvninstall_backend_command.h"

#include <cstdio>

#include "shell_quote.h"

std::string backend_command(const char *log_path, const char *components, int force,
                            const char *options, const char *manifest) {
  // With no components, both `-s` and the list are empty, but their separating blanks stay.
  const char *select = components[0] != '\0' ? "-s" : "";
  const char *xen_opts = "";  // no hypervisor options in this installer
  char cmd[4096];
  std::snprintf(cmd, sizeof cmd,
                "./installer-cli --verbose --logfile=%s --progress "
                "--define=\"kversion=$(uname -r)\" %s %s %s %s %s %s 2>&1",
                shell_word(log_path).c_str(), select, components, xen_opts,
                force ? "--force" : "", options, manifest);
  return cmd;
}
