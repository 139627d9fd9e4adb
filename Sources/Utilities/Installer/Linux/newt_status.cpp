// The status window: a small window with a text, left on the screen until
// winStatusStop.  The busy indicator draws one per frame.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "i18n.h"
#include "instnewt.h"
#include "newt_form.h"
#include "newt_format.h"

void winStatus(int width, int height, const char *title, const char *text, ...) {
  va_list args;
  va_start(args, text);
  const std::string formatted = format_growing(text, args);
  va_end(args);

  if (!innewt) {
    std::fputs(formatted.c_str(), stdout);
    std::fflush(stdout);
    return;
  }
  newtCenteredWindow(width, height, title);
  newtComponent box = newtTextbox(1, 1, width - 2, height - 2, NEWT_FLAG_WRAP);
  newtTextboxSetText(box, formatted.c_str());
  // The form only draws the text: it is never run, and destroying it leaves
  // the window with its text on the screen.
  newtComponent form = toolkit_form();
  newtFormAddComponent(form, box);
  newtDrawForm(form);
  newtRefresh();
  newtFormDestroy(form);
}

void winStatusStop(void) {
  if (innewt) {
    newtPopWindow();
    return;
  }
  std::fputs(_("Done\n"), stdout);
  std::fflush(stdout);
}
