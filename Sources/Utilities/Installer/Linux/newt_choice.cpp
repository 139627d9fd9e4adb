// Choice screens: a titled question with a reflowed text and a row of
// buttons.  Without the text UI each returns its go-on answer at once.
//
// Titles and texts are handed to newt as they are, whatever their length:
// newt copies what it keeps, so nothing is cut and no fixed buffer can
// overflow.  A text taller than what the screen leaves beside the title and
// the buttons scrolls in a box of the rows that are left; the focus still
// starts on a button, Tab reaches the text and the arrow and page keys
// scroll it.
//
// scrChoiseList keeps the text around a list in sight: when the whole text
// does not fit, only the list scrolls, with its number of lines under it.
#include <cstdio>
#include <string>

#include "i18n.h"
#include "instnewt.h"
#include "newt_buttons.h"
#include "newt_fit.h"
#include "newt_form.h"
#include "newt_format.h"
#include "newt_screen.h"

namespace {
/// The text of a question: the caller's text reflowed at width - 2 columns.
ReflowedText question_text(const char *text) { return ReflowedText(text, width - 2, 0, 0); }

/// Opens the question's centred window: the reflowed text above the button
/// row `btns`, of buttons as high as `button`; returns the form holding both.
newtComponent scrChoiseForm(const char *title, const ReflowedText &reflowed, newtGrid btns,
                            newtComponent button) {
  const int other = kWindowFrameRows + placed_button_row_rows(button);
  newtComponent box = reflowed.box(fitted_text_rows(screen_rows(), other, reflowed.rows()));
  newtGrid grid = newtCreateGrid(1, 2);
  newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, box, 0, 0, 0, 0, NEWT_ANCHOR_LEFT, 0);
  place_button_row(grid, 1, btns);
  return open_grid_window(grid, title);
}

/// Number of lines of `text`: its newlines, and one more for a last line
/// that has none.
int line_count(const std::string &text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

/// Opens the window of a list too long for the screen: the intro, the list
/// scrolling in the rows that are left, a line with the list's number of
/// lines, the question and the button row `btns` of buttons as high as
/// `button`.  The list keeps at least 1 row; on a screen too short for that
/// the blank row above the buttons goes first.
newtComponent scrolling_list_form(const char *title, const ReflowedText &intro,
                                  const std::string &list, const ReflowedText &question,
                                  newtGrid btns, newtComponent button) {
  const ReflowedText lines = question_text(list.c_str());
  // TRANSLATORS: the line under a list of components that scrolls: how many
  // lines (components) the list holds.
  const std::string counted = format_text(_("Components: %d"), line_count(list));
  newtComponent count = newtLabel(-1, -1, counted.c_str());
  const int rows = screen_rows();
  const int texts = kWindowFrameRows + intro.rows() + component_rows(count) + question.rows();
  int blank = 1;
  if (window_rows_on_screen(rows) - texts - placed_button_row_rows(button, blank) < 1) blank = 0;
  const int other = texts + placed_button_row_rows(button, blank);

  newtGrid grid = newtCreateGrid(1, 5);
  const auto place = [&](int row, newtComponent co) {
    newtGridSetField(grid, 0, row, NEWT_GRID_COMPONENT, co, 0, 0, 0, 0, NEWT_ANCHOR_LEFT, 0);
  };
  place(0, intro.box(intro.rows()));
  place(1, lines.box(fitted_text_rows(rows, other, lines.rows())));
  place(2, count);
  place(3, question.box(question.rows()));
  place_button_row(grid, 4, btns, blank);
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
  OpenForm screen(scrChoiseForm(title, question_text(text), row, cancel));
  newtFormSetCurrent(screen.get(), def_btn == 1 ? next : cancel);
  return run_until_answered(screen.get(), cancel, def_btn == 1);
}

int scrChoiseRetry(const char *title, const char *text, int def_btn) {
  if (!innewt) return 1;
  newtComponent retry = nullptr, cancel = nullptr;
  newtGrid row = installButtonsWithTxt(width, &retry, &cancel, _("Retry"), _("Cancel"));
  OpenForm screen(scrChoiseForm(title, question_text(text), row, cancel));
  newtFormSetCurrent(screen.get(), retry);
  return run_until_answered(screen.get(), cancel, def_btn == 1);
}

int scrChoiseNextSkipCancel(const char *title, const char *text, int /*def_btn*/) {
  if (!innewt) return 1;  // the Skip answer
  newtComponent next = nullptr, skip = nullptr, cancel = nullptr;
  newtGrid row =
      installButtonsNextSkipCancel(width, &next, &skip, &cancel, _("Next"), _("Skip"), _("Cancel"));
  OpenForm screen(scrChoiseForm(title, question_text(text), row, cancel));
  newtFormSetCurrent(screen.get(), next);
  const newtComponent answer = run_form(screen.get());
  if (answer == cancel) return 0;
  if (answer == skip) return 1;
  return 2;
}

int scrChoiseList(const char *title, const char *intro, const char *list, const char *question,
                  int def_btn) {
  if (!innewt) return 1;
  const std::string intro_text = intro ? intro : "";
  const std::string list_text = list ? list : "";
  const std::string question_part = question ? question : "";
  // The whole text as one scrChoise text: shown so when it fits.
  const std::string whole = intro_text + "\n" + list_text + "\n" + question_part;
  const ReflowedText reflowed = question_text(whole.c_str());

  newtComponent next = nullptr, cancel = nullptr;
  newtGrid row = installButtons(width, &next, &cancel);
  const int other = kWindowFrameRows + placed_button_row_rows(cancel);
  const bool fits = fitted_text_rows(screen_rows(), other, reflowed.rows()) == reflowed.rows();
  OpenForm screen(fits ? scrChoiseForm(title, reflowed, row, cancel)
                       : scrolling_list_form(title, question_text(intro_text.c_str()), list_text,
                                             question_text(question_part.c_str()), row, cancel));
  newtFormSetCurrent(screen.get(), def_btn == 1 ? next : cancel);
  return run_until_answered(screen.get(), cancel, def_btn == 1);
}
