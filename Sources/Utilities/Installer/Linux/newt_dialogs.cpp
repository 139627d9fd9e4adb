// The toolkit's basic modal dialogs: the fatal error path, the generic
// dialog every message is built on, the cancel confirmation and the
// one-button messages.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "newt_fit.h"
#include "newt_form.h"
#include "newt_screen.h"
#include "newt_format.h"

namespace {
// The button bar of every dialog: `button0`, and `button1` unless it is NULL.
newtGrid dialog_buttons(const char *button0, newtComponent *b0, const char *button1,
                        newtComponent *b1) {
  return newtButtonBar(newt_text(button0), b0, newt_text(button1), b1, nullptr);
}

// Rows of a dialog's window besides its texts: the frame, the button row
// (as high as its button `b0`) and `co` (`co_rows` high) when there is one,
// each below a blank row, and the blank row above `label1` when there is
// one.  The bar's grid is not measured itself: newt keeps the size it
// measured, and the bar would then be laid out wider in the window.
int dialog_other_rows(bool has_co, int co_rows, bool has_label1, newtComponent b0) {
  int rows = kWindowFrameRows + 1 + component_rows(b0);
  if (has_co) rows += 1 + co_rows;
  if (has_label1) rows += 1;
  return rows;
}

// Lays out and runs a dialog: `text`, `co` and `text1` (each may be NULL),
// one below the other, above the button row; 1 when `b1` ended it.
int run_dialog(const char *caption, newtComponent text, newtComponent co, newtComponent text1,
               newtGrid buttons, newtComponent b0, newtComponent b1, int defbutton) {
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

  // The focus starts on a button also when a text scrolls (and so could
  // take it first): Enter answers the dialog as before.
  newtFormSetCurrent(form, (defbutton && b1) ? b1 : b0);
  newtComponent answer = run_form(form);
  return (b1 != nullptr && answer == b1) ? 1 : 0;
}

// A one-button message: the text reflowed at `reflow_width`, scrolling past
// 6 rows or past what the screen leaves, with `extra_row` blank rows under
// it in its box.
void message_dialog(const char *mess, const char *button, const char *title, int reflow_width,
                    int extra_row) {
  if (!innewt) {
    std::printf("%s\n", mess);
    std::fflush(stdout);
    return;
  }
  constexpr int kMessageRows = 6;
  const ReflowedText text(mess, reflow_width, 5, 5);
  const int box_rows = std::min(text.rows(), kMessageRows) + extra_row;
  newtComponent b0 = nullptr, b1 = nullptr;
  newtGrid buttons = dialog_buttons(button, &b0, nullptr, &b1);
  // The box stands where a dialog's `co` does; its own rows are fitted.
  const int other = dialog_other_rows(true, 0, false, b0);
  newtComponent box = text.box(fitted_text_rows(screen_rows(), other, box_rows), extra_row);
  run_dialog(title, nullptr, box, nullptr, buttons, b0, b1, 0);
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
  newtComponent b0 = nullptr, b1 = nullptr;
  newtGrid buttons = dialog_buttons(button0, &b0, button1, &b1);

  // Both texts share what the screen leaves beside `co` and the buttons.
  std::optional<ReflowedText> text, text1;
  if (label) text.emplace(label, 60, 5, 5);
  if (label1) text1.emplace(label1, 60, 5, 5);
  const int other =
      dialog_other_rows(co != nullptr, co ? component_rows(co) : 0, label1 != nullptr, b0);
  const RowSplit rows =
      fitted_rows_for_two(screen_rows(), other, text ? text->rows() : 0, text1 ? text1->rows() : 0);

  return run_dialog(caption, text ? text->box(rows.first) : nullptr, co,
                    text1 ? text1->box(rows.second) : nullptr, buttons, b0, b1, defbutton);
}

int Cancel(int /*err*/) {
  // TRANSLATORS: the leading blanks centre the question over its buttons.
  const char *question = _("      Are you sure you want to cancel?");
  // TRANSLATORS: the blanks around a button's label widen the button.
  const char *yes = _(" Yes "), *no_label = _(" No ");
  const int no = baseDialog(_("Warning"), question, nullptr, nullptr, yes, no_label, 1);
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
