// The screens that frame a run: header, welcome and finish.
#include <cstdio>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "product.h"

// Formats the translated top line with the product name and its major and minor version; snprintf
// cuts an over-long translation at 4095 bytes instead of overflowing the buffer.
void show_header(void) {
  char header[4096];
  std::snprintf(header, sizeof header,
                // TRANSLATORS: the screen's top line: the product name and its
                // version 5.0; the whole line must fit 80 columns.
                _("%s %d.%d Installer - Copyright (c) Corvane Systems"),
                PRODUCT_NAME, PRODUCT_VERSION_MAJOR, PRODUCT_VERSION_MINOR);
  addNewtHeader(header);
}

void show_welcome_screen(void) {
  char title[4096];
  char text[4096];
  std::snprintf(title, sizeof title, _("%s Installer"), PRODUCT_NAME);
  std::snprintf(text, sizeof text,
                _("Welcome to %s Installer!\n\nInformation on installing %s is available in the "
                  "installation guide supplied with this package. You can consult this document "
                  "for assistance before continuing.\n\nClick \"Next\" to start the installation "
                  "process.\nClick \"Cancel\" at any moment to stop installing."),
                PRODUCT_NAME, PRODUCT_NAME);
  // A zero result from scrChoise ends the program through insExit with status 10; any other result
  // lets the run go on.
  if (!scrChoise(title, text, 1, 0)) insExit(10);
}

// Upgrade replaces both title and text, remove replaces only the text and keeps the completion
// title, and every other action gets the install text; scrFinished's result is returned unchanged.
int show_finish_screen(installAction act, int show_reboot, int reboot_is_default) {
  const char *title_format = _("%s Installation Completed");
  const char *text_format;
  switch (act) {
    case ACTION_UPGRADE:
      title_format = _("%s Updating Completed");
      text_format = _("Congratulations!\n\nYou have successfully completed updating %s.\n");
      break;
    case ACTION_REMOVE:
      text_format = _("Congratulations!\n\nYou have successfully removed %s.\n\n");
      break;
    default:
      text_format =
          _("Congratulations!\n\nYou have successfully completed installing %s.\nTo run Corvane "
            "Management Console, enter 'cmc-standalone' in the command line or use the "
            "appropriate menu item.\n");
      break;
  }
  char title[4096];
  char text[4096];
  // The text takes the long product name and the title the short one; each chosen format holds
  // exactly one %s.
  std::snprintf(text, sizeof text, text_format, PRODUCT_LONG_NAME);
  std::snprintf(title, sizeof title, title_format, PRODUCT_NAME);
  return scrFinished(title, text, show_reboot, reboot_is_default);
}
