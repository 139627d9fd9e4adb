// Finish screens: the last window of a run, with " Exit " and, where a
// restart is offered, "Reboot".  The result tells whether the user asked
// for the restart; the caller performs it.
//
// Titles and texts are handed to newt as they are, whatever their length:
// newt copies what it keeps, so nothing is cut and no fixed buffer can
// overflow.  A text taller than what the screen leaves beside the title,
// the check box and the buttons scrolls in a box of the rows that are left.
//
// When the log could not be written, the screen says so below its text: the
// log is where the administrator would look next.
#include <cstdio>
#include <string>

#include "i18n.h"
#include "instnewt.h"
#include "misc_log.h"
#include "newt_buttons.h"
#include "newt_fit.h"
#include "newt_form.h"
#include "newt_screen.h"

namespace {
// The finish screens' own width: button row at 60, text reflowed at 58.
constexpr int kFinishWidth = 60;

/// " Exit " and, with `show_reboot`, "Reboot" right after it (no gap);
/// `reboot` gets NULL without it.  No grid (and no button) without the
/// text UI.
newtGrid finishButtons(int width, newtComponent *reboot, newtComponent *exit, int show_reboot) {
  *reboot = nullptr;
  if (!innewt) return nullptr;
  const char *exit_label = _(" Exit ");
  const char *reboot_label = _("Reboot");
  newtGrid row = newtCreateGrid(show_reboot ? 2 : 1, 1);
  *exit = newtButton(-1, -1, exit_label);
  const int pad = show_reboot ? button_row_pad(width, {exit_label, reboot_label})
                              : button_row_pad(width, {exit_label});
  newtGridSetField(row, 0, 0, NEWT_GRID_COMPONENT, *exit, pad, 0, 0, 0, NEWT_ANCHOR_RIGHT, 0);
  if (show_reboot) {
    *reboot = newtButton(-1, -1, reboot_label);
    newtGridSetField(row, 1, 0, NEWT_GRID_COMPONENT, *reboot, 0, 0, 0, 0, NEWT_ANCHOR_RIGHT, 0);
  }
  return row;
}

/// Runs the finish window: `text`, then `checkbox` when given, then the
/// button row; 1 when "Reboot" ended it, else 0.
int run_finish(const char *title, const char *text, newtComponent checkbox, int show_reboot,
               int reboot_is_default) {
  newtComponent reboot = nullptr, exit = nullptr;
  newtGrid buttons = finishButtons(kFinishWidth, &reboot, &exit, show_reboot);
  std::string shown = text;
  if (const std::string notice = log_failure_notice(); !notice.empty()) {
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    shown += "\n\n" + notice;
  }
  const ReflowedText reflowed(shown.c_str(), kFinishWidth - 2, 0, 0);
  const int other =
      kWindowFrameRows + (checkbox ? component_rows(checkbox) : 0) + placed_button_row_rows(exit);
  newtComponent box = reflowed.box(fitted_text_rows(screen_rows(), other, reflowed.rows()));

  const int rows = checkbox ? 3 : 2;
  newtGrid grid = newtCreateGrid(1, rows);
  newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, box, 0, 0, 0, 0, NEWT_ANCHOR_LEFT, 0);
  if (checkbox)
    newtGridSetField(grid, 0, 1, NEWT_GRID_COMPONENT, checkbox, 0, 0, 0, 0, NEWT_ANCHOR_LEFT, 0);
  place_button_row(grid, rows - 1, buttons);
  newtComponent form = open_grid_window(grid, title);
  OpenForm screen(form);

  const bool reboot_first = show_reboot && reboot != nullptr && reboot_is_default;
  newtFormSetCurrent(form, reboot_first ? reboot : exit);
  const newtComponent answer = run_form(form);
  // A hot key ends the form with no component: never take that for the
  // missing "Reboot" of a one-button row.
  return (show_reboot && reboot != nullptr && answer == reboot) ? 1 : 0;
}
}  // namespace

int scrFinished(const char *title, const char *finaltext, int show_reboot, int reboot_is_default) {
  if (!innewt) {
    std::puts(finaltext);  // the title is not printed, no restart is asked for
    std::fflush(stdout);
    return 0;
  }
  return run_finish(title, finaltext, nullptr, show_reboot, reboot_is_default);
}

int scrFinishedWithCheckBox(const char *title, const char *final_text, const char *checkbox_text,
                            int *checkbox_select, int show_reboot, int reboot_is_default) {
  if (!innewt) {
    std::puts(final_text);  // checkbox_select is left as it is
    std::fflush(stdout);
    return 0;
  }
  char value = *checkbox_select ? '*' : ' ';
  newtComponent checkbox = newtCheckbox(-1, -1, checkbox_text, value, nullptr, &value);
  const int result = run_finish(title, final_text, checkbox, show_reboot, reboot_is_default);
  // The check box state counts however the form ended.
  *checkbox_select = value == '*' ? 1 : 0;
  return result;
}
