// The checks before installing: the medium's files, the action for an
// installed product, the license, SELinux and the free disk space.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"

// Returns 1 when every name passes check_file. Otherwise each failure adds a line with its name
// and errno text to one message; a line is dropped when it would not fit in the buffer.
int check_archive_packages(const char *const *files) {
  char message[4096] = "";
  bool some_found = false;
  for (const char *const *name = files; *name != nullptr; ++name) {
    if (check_file(*name) == 0) {
      some_found = true;
      continue;
    }
    const char *reason = std::strerror(errno);
    if (std::strlen(message) + std::strlen(*name) + 50 <= 4095) {
      // A copy of the text so far, because snprintf may not read from the buffer it writes to.
      const std::string so_far = message;
      std::snprintf(message, sizeof message, _("%s\nfile '%s': %s"), so_far.c_str(), *name,
                    reason);
    }
  }
  if (message[0] == '\0') return 1;
  // Some files are present: the user chooses whether to go on. None are present: the run stops.
  if (some_found) return scrChoise(_("Warning"), message, 1, 0);
  Error(1, _("An error occurred when checking archives: %s"), message);
}

installAction ask_action(int install_flag, int remove_flag) {
  const list_s actions[] = {{"Upgrade", 1}, {"Remove", 2}, {nullptr, 0}};
  int answer;
  // A flag decides without asking; the install flag wins when both are set.
  if (install_flag || remove_flag) {
    answer = install_flag ? 1 : 2;
  } else {
    answer = scrSelectAction(_("Upgrade components"), _("Please select action to perform: "),
                             actions, 0);
    // A cancelled or failed selection ends the installer with code 10.
    if (answer <= 0) insExit(10);
  }
  if (answer == 1) return ACTION_UPGRADE;
  if (answer == 2) return ACTION_REMOVE;
  write_log("inside error: action %i\n", answer);
  insExit(10);
}

int license_agreement_show(void) {
  char *path = get_filename("./", "LICENSE");
  if (path == nullptr) Error(1, _("License agreement file '%s' cannot be found"), "LICENSE");
  // The path is freed only after the agreement screen has read the file.
  const int accepted = scrAgreement(_("License Agreement"), 0, path, AGRT_LIC);
  std::free(path);
  return accepted;
}

int check_selinux(void) {
  return execCmd("./installer/check_selinux.sh 2>&1") == 0 ? 1 : 0;
}

// 0 when the script exits 0; 1 when it exits 2, with its output, or a default text if it printed
// nothing, copied into `msg`; -1 for any other status.
int check_disk_space(char *msg, int buf_size) {
  char *output = nullptr;
  const int status = execCmd2("./installer/check_disk_space.sh 2>&1", &output);
  int result = -1;
  if (status == 0) {
    result = 0;
  } else if (status == 2) {
    if (buf_size > 0) {
      const char *text = output != nullptr ? output : "There is not enough space on the disk.";
      std::snprintf(msg, static_cast<std::size_t>(buf_size), "%s", text);
    }
    result = 1;
  }
  std::free(output);
  return result;
}
