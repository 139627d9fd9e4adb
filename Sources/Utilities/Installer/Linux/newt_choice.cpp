// Choice screens: a titled question with a reflowed text and a row of
// buttons.  Without the text UI each returns its go-on answer at once.
//
// Titles and texts are handed to newt as they are, whatever their length:
// newt copies what it keeps, so nothing is cut and no fixed buffer can
// overflow.  A text taller than what the screen leaves beside the title and
// the buttons scrolls in a box of the rows that are left; the focus still
// starts on a button, Tab reaches the text and the arrow and page keys
// scroll it.
#include <cstdio>

#include "i18n.h"
#include "instnewt.h"
#include "newt_buttons.h"
#include "newt_fit.h"
#include "newt_form.h"
#include "newt_screen.h"

namespace {
/// Opens the question's centred window: the text reflowed at width - 2
/// columns above the button row `btns`, of buttons as high as `button`;
/// returns the form holding both.
newtComponent scrChoiseForm(const char *title, const char *text, newtGrid btns,
                            newtComponent button) {
  const ReflowedText reflowed(text, width - 2, 0, 0);
  const int other = kWindowFrameRows + placed_button_row_rows(button);
  newtComponent box = reflowed.box(fitted_text_rows(screen_rows(), other, reflowed.rows()));
  newtGrid grid = newtCreateGrid(1, 2);
  newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, box, 0, 0, 0, 0, NEWT_ANCHOR_LEFT, 0);
  place_button_row(grid, 1, btns);
  return open_grid_window(grid, title);
}

/// Runs the question until it is answered: 0 when `cancel` ended it (after
/// the user confirmed, when `confirm` is set), 1 for any other way out.
int run_until_answered(newtComponent form, newtComponent cancel, bool confirm) {
  for (;;) {
    if (run_form(form) != cancel) return 1;
    if (!confirm || Cancel(0)) return 0;
    // " No " at the confirmation: the question is still on screen; ask again.
  }
}
}  // namespace

int scrChoise(const char *title, const char *text, int def_btn, int print_in_newt) {
  if (!innewt) {
    if (print_in_newt) {
      std::puts(text);
      std::fflush(stdout);
    }
    return 1;
  }
  newtComponent next = nullptr, cancel = nullptr;
  newtGrid row = installButtons(width, &next, &cancel);
  OpenForm screen(scrChoiseForm(title, text, row, cancel));
  newtFormSetCurrent(screen.get(), def_btn == 1 ? next : cancel);
  return run_until_answered(screen.get(), cancel, def_btn == 1);
}

int scrChoiseRetry(const char *title, const char *text, int def_btn) {
  if (!innewt) return 1;
  newtComponent retry = nullptr, cancel = nullptr;
  newtGrid row = installButtonsWithTxt(width, &retry, &cancel, _("Retry"), _("Cancel"));
  OpenForm screen(scrChoiseForm(title, text, row, cancel));
  newtFormSetCurrent(screen.get(), retry);
  return run_until_answered(screen.get(), cancel, def_btn == 1);
}

int scrChoiseNextSkipCancel(const char *title, const char *text, int /*def_btn*/) {
  if (!innewt) return 1;  // the Skip answer
  newtComponent next = nullptr, skip = nullptr, cancel = nullptr;
  newtGrid row =
      installButtonsNextSkipCancel(width, &next, &skip, &cancel, _("Next"), _("Skip"), _("Cancel"));
  OpenForm screen(scrChoiseForm(title, text, row, cancel));
  newtFormSetCurrent(screen.get(), next);
  const newtComponent answer = run_form(screen.get());
  if (answer == cancel) return 0;
  if (answer == skip) return 1;
  return 2;
}
