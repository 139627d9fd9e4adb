// The toolkit's basic modal dialogs: the fatal error path, the generic
// dialog every message is built on, the cancel confirmation and the
// one-button messages.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "newt_form.h"
#include "newt_format.h"

namespace {
// A text box holding `text` reflowed at `reflow_width`; its height is the
// reflowed height, capped at `max_height` (then it scrolls), plus `extra`.
newtComponent reflowed_textbox(const char *text, int reflow_width, int max_height, int extra) {
  int w = 0, h = 0;
  char *reflowed = newtReflowText(newt_text(text), reflow_width, 5, 5, &w, &h);
  int flags = NEWT_FLAG_WRAP;
  if (max_height > 0 && h > max_height) {
    h = max_height;
    flags |= NEWT_FLAG_SCROLL;
  }
  newtComponent box = newtTextbox(-1, -1, w, h + extra, flags);
  newtTextboxSetText(box, reflowed);
  std::free(reflowed);
  return box;
}

void message_dialog(const char *mess, const char *button, const char *title, int reflow_width,
                    int extra_row) {
  if (!innewt) {
    std::printf("%s\n", mess);
    std::fflush(stdout);
    return;
  }
  newtComponent box = reflowed_textbox(mess, reflow_width, 6, extra_row);
  baseDialog(title, nullptr, nullptr, box, button, nullptr, 0);
}
}  // namespace

void Error(int errCode, const char *text, ...) {
  va_list args;
  va_start(args, text);
  const std::string message = format_growing(text, args);
  va_end(args);

  write_log("Error: %s\n", message.c_str());
  if (!innewt) {
    std::fprintf(stderr, "%s\n", message.c_str());
    insExit(errCode);
  }
  baseDialog(_("Error"), message.c_str(), nullptr, nullptr, _(" Exit "), nullptr, 0);
  insExit(errCode);
}

int baseDialog(const char *caption, const char *label, const char *label1, newtComponent co,
               const char *button0, const char *button1, int defbutton) {
  newtComponent text = label ? reflowed_textbox(label, 60, 0, 0) : nullptr;
  newtComponent text1 = label1 ? reflowed_textbox(label1, 60, 0, 0) : nullptr;

  newtComponent b0 = nullptr, b1 = nullptr;
  newtGrid buttons = newtButtonBar(newt_text(button0), &b0, newt_text(button1), &b1, nullptr);

  newtComponent form = toolkit_form();
  newtGrid grid = newtCreateGrid(1, 4);
  if (text)
    newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, text, 0, 0, 0, 0, NEWT_ANCHOR_LEFT, 0);
  if (co) newtGridSetField(grid, 0, 1, NEWT_GRID_COMPONENT, co, 0, 1, 0, 0, 0, 0);
  if (text1)
    newtGridSetField(grid, 0, 2, NEWT_GRID_COMPONENT, text1, 0, 1, 0, 0, NEWT_ANCHOR_LEFT, 0);
  newtGridSetField(grid, 0, 3, NEWT_GRID_SUBGRID, buttons, 0, 1, 0, 0, 0, NEWT_GRID_FLAG_GROWX);

  newtGridWrappedWindow(grid, newt_text(caption));
  newtGridAddComponentsToForm(grid, form, 1);
  newtGridFree(grid, 1);
  OpenForm screen(form);

  newtFormSetCurrent(form, (defbutton && b1) ? b1 : b0);
  newtComponent answer = newtRunForm(form);
  return (b1 != nullptr && answer == b1) ? 1 : 0;
}

int Cancel(int /*err*/) {
  const int no = baseDialog(_("Warning"), _("      Are you sure you want to cancel?"), nullptr,
                            nullptr, _(" Yes "), _(" No "), 1);
  return no ? 0 : 1;
}

void show_message2(const char *mess, const char *button, const char *title) {
  message_dialog(mess, button, title ? title : _("Message"), 60, 0);
}

void show_message(const char *mess, const char *button) {
  message_dialog(mess, button, _("Message"), 60, 0);
}

void show_strmessage(const char *mess, const char *button) {
  const int length = static_cast<int>(std::min<std::size_t>(std::strlen(mess), 60));
  message_dialog(mess, button, _("Message"), std::max(length, 1), 1);
}
