// Screens of the server products' installers: what to migrate from the Xen
// virtualization layer, and the removal finish screen with a check box for
// the product's settings.
#include <cstdio>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "product.h"

void ask_xen_installation(int *is_xen) {
  // The entries are not translated; their ids are what the list answers.
  const list_s migrations[] = {
      {"Migrate the entire server", 1},
      {"Migrate Xen virtual machines only", 2},
      {nullptr, 0},
  };
  const int answer = scrSelectAction(
      _("Xen Virtualization Layer Detected"),
      _("The installer has detected the Xen virtualization layer on the server. Please choose "
        "what you want to migrate to the Corvane server."),
      migrations, 0);
  if (answer <= 0) insExit(10);  // a confirmed cancel
  switch (answer) {
    case 1:
      *is_xen = 0;
      return;
    case 2:
      *is_xen = 1;
      return;
    default:
      write_log("internal error: action %i\n", answer);
      insExit(10);
  }
}

int show_remove_finish_screen(int *checkbox_select, int show_reboot, int reboot_is_default) {
  char title[4096];
  char text[4096];
  std::snprintf(text, sizeof text, _("Congratulations!\n\nYou have successfully removed %s.\n\n"),
                PRODUCT_LONG_NAME);
  std::snprintf(title, sizeof title, _("%s Installation Completed"), PRODUCT_NAME);
  return scrFinishedWithCheckBox(title, text, _("Remove all settings of the product as well"),
                                 checkbox_select, show_reboot, reboot_is_default);
}
