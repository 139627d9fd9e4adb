// The screen header and help line, drawn once behind every window.
#include "i18n.h"
#include "instnewt.h"

void addNewtHeader(const char *title) {
  // TRANSLATORS: the screen's bottom line, at most 80 columns.
  newtPushHelpLine(_("  <Tab> to switch between elements  |  <Space> to select"));
  newtDrawRootText(0, 0, title);
}
