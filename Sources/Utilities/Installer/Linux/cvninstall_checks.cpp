// The checks before installing: settle the action and whether the host
// allows it.  Every outcome but "go on" ends the run here.
#include <cstdio>

#include "cvninstall_driver.h"
#include "i18n.h"
#include "instnewt.h"
#include "misc.h"

int get_installed() {
  FILE *manifest = std::fopen(INSTALLED_MANIFEST, "r");
  if (manifest == nullptr) return 0;
  std::fclose(manifest);
  return 1;
}

int selectComponents() {
  components[0] = '\0';  // the whole product: the backend gets no component list
  return 5;
}

void check_restrictions() {
  char disk_space_message[4096] = "";

  if (check_archive_packages(archive_files) == 0) insExit(10);

  if (get_installed())
    action = ask_action(unattended_install, unattended_remove);
  else if (unattended_remove)
    Error(1, _("%s is not installed"), PRODUCT_NAME);

  if (selectComponents() <= 0) insExit(10);
  if (action == ACTION_REMOVE) return;

  if (license_agreement_show() == 0) insExit(10);

  if (check_selinux() == 1 &&
      !scrChoise(_("SELinux detected"),
                 _("SELinux detected. It can block proper work of this software.\nAs a "
                   "workaround you may disable SELinux or set it in a permissive mode."),
                 1, 0))
    insExit(10);

  for (;;) {
    const int space = check_disk_space(disk_space_message, sizeof disk_space_message);
    if (space != 1) return;
    if (!innewt) {
      std::puts(disk_space_message);
      std::fflush(stdout);
      insExit(10);
    }
    if (!scrChoise(_("Not enough disk space"), disk_space_message, 1, 0)) insExit(10);
  }
}
