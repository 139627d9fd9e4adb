// The one place where the toolkit creates its forms.
//
// What newt 0.52.23 does by itself, tried in a terminal: a form from
// newtForm ends on F12 (newtRunForm returns the form; the flag
// NEWT_FLAG_NOF12 takes that key away, so it is a hot key newtForm
// registers), and it also ends on a lone Escape (newtRunForm returns no
// component) whether or not Escape was added, even with NEWT_FLAG_NOF12.
// Adding Escape here therefore changes nothing with that version; it keeps
// the toolkit's behaviour with a newt that registers F12 only.
//
// newt reports a lone Escape byte about half a second late: it waits to see
// whether an escape sequence follows.  An Escape followed at once by another
// key is read as that sequence (Escape then Tab is Alt+Tab) and does not end
// the form.
#include "newt_form.h"

#include "newt_fit.h"

newtComponent toolkit_form(newtComponent vert_bar, void *help_tag, int flags) {
  newtComponent form = newtForm(vert_bar, help_tag, flags);
  newtFormAddHotKey(form, NEWT_KEY_ESCAPE);
  newtFormAddHotKey(form, NEWT_KEY_RESIZE);
  return form;
}

newtComponent open_grid_window(newtGrid grid, const char *title) {
  newtComponent form = toolkit_form();
  newtGridAddComponentsToForm(grid, form, 1);
  newtGridWrappedWindow(grid, newt_text(title));
  newtGridFree(grid, 1);
  return form;
}

void place_button_row(newtGrid grid, int row, newtGrid buttons, int blank_rows_above) {
  newtGridSetField(grid, 0, row, NEWT_GRID_SUBGRID, buttons, 0, blank_rows_above, 0, -1, 0,
                   NEWT_GRID_FLAG_GROWX);
}

int placed_button_row_rows(newtComponent button, int blank_rows_above) {
  // The blank rows above add theirs, the pad of -1 below takes one back.
  return blank_rows_above + component_rows(button) - 1;
}
