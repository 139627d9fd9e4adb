// Screens and the size of the terminal they are shown on.
//
// newt redraws its screen after a resize but keeps every window where it
// was opened; a terminal made smaller than the windows cuts off their
// buttons, and keys would then answer a question that cannot be read.
// newt reports a resize as the key NEWT_KEY_RESIZE, with the screen size
// already updated; toolkit_form makes it a hot key, so it ends newtFormRun
// and the forms run here see every resize.
#include "newt_screen.h"

#include <algorithm>

#include "i18n.h"
#include "newt_form.h"
#include "newt_format.h"

namespace {
// Shows, over the whole terminal of `cols` x `rows`, that it is too small
// and how large it must be, until the terminal is resized.  Keys are read
// and ignored: the text box takes no focus, so only hot keys (F12, Escape,
// a resize) end the form, and only a resize ends the wait.  Popping the
// window puts back what was under it.
void ask_for_room(int cols, int rows) {
  // The window's inside starts at (1, 1), inside its frame; on a terminal
  // too small for even that, the terminal cuts the text.
  const int inner_cols = std::max(cols - 2, 1);
  const int inner_rows = std::max(rows - 2, 1);
  newtOpenWindow(1, 1, inner_cols, inner_rows, nullptr);
  newtComponent text = newtTextbox(0, 0, inner_cols, inner_rows, NEWT_FLAG_WRAP);
  const std::string message =
      format_text(_("The terminal is too small for the installer's screens: %d columns and %d "
                    "rows. Enlarge it to at least %d columns and %d rows."),
                  cols, rows, kMinScreenCols, kMinScreenRows);
  newtTextboxSetText(text, message.c_str());
  newtComponent form = toolkit_form();
  newtFormAddComponent(form, text);
  newtExitStruct exit{};
  do {
    newtFormRun(form, &exit);
  } while (exit.reason != newtExitStruct::NEWT_EXIT_HOTKEY || exit.u.key != NEWT_KEY_RESIZE);
  newtFormDestroy(form);
  newtPopWindow();
}

// Returns once the terminal has room for the screens, asking for it anew
// at every resize that leaves it too small.
void wait_for_room() {
  for (;;) {
    int cols = 0, rows = 0;
    newtGetScreenSize(&cols, &rows);
    if (screen_has_room(cols, rows)) return;
    ask_for_room(cols, rows);
  }
}
}  // namespace

bool screen_has_room(int cols, int rows) {
  return cols >= kMinScreenCols && rows >= kMinScreenRows;
}

newtComponent run_form(newtComponent form) {
  for (;;) {
    newtExitStruct exit{};
    newtFormRun(form, &exit);
    switch (exit.reason) {
      case newtExitStruct::NEWT_EXIT_COMPONENT:
        return exit.u.co;
      case newtExitStruct::NEWT_EXIT_HOTKEY:
        if (exit.u.key == NEWT_KEY_RESIZE) {
          wait_for_room();
          continue;  // the form draws itself again as it runs
        }
        return exit.u.key == NEWT_KEY_F12 ? form : nullptr;
      default:
        return nullptr;  // a timer or a watched descriptor: none are set
    }
  }
}
