// newt_form.h - how every screen of the toolkit creates and owns its form.
#ifndef CVN_NEWT_FORM_H
#define CVN_NEWT_FORM_H

#include <newt.h>

/// Creates a form with the toolkit's hot keys: newt registers F12 itself,
/// Escape is added here, so every screen counts both as its go-on answer
/// (newtRunForm returns the form for F12 and NULL for Escape).  A resize of
/// the terminal is a hot key too, so such a form is run with run_form
/// (newt_screen.h), which waits through resizes instead of taking them for
/// an answer.
newtComponent toolkit_form(newtComponent vert_bar = nullptr, void *help_tag = nullptr,
                           int flags = 0);

/// Opens a centred window titled `title` around `grid`, adds the grid's
/// components (sub-grids included) to a new toolkit form and frees the grid:
/// the window stays open, the form holds every component.  Returns the form.
newtComponent open_grid_window(newtGrid grid, const char *title);

/// Puts the button row `buttons` into row `row` of a one-column screen
/// grid: `blank_rows_above` blank rows above it (one unless a screen is
/// short of rows), stretched to the grid's width so that the row's own
/// padding sets the buttons against its right edge.
void place_button_row(newtGrid grid, int row, newtGrid buttons, int blank_rows_above = 1);

/// Rows that place_button_row's row takes in its grid when its buttons are
/// as high as `button`: the blank rows above and the buttons, whose shadow
/// row shares the row under them.  The row's grid is not measured itself:
/// newt keeps a size it measured, and a row measured before it is placed
/// can be laid out wider.
int placed_button_row_rows(newtComponent button, int blank_rows_above = 1);

/// Owns a screen's form and its window: destroys the form (and every
/// component in it), then pops the window, on every way out of the screen.
class OpenForm {
 public:
  explicit OpenForm(newtComponent form) : form_(form) {}
  ~OpenForm() {
    newtFormDestroy(form_);
    newtPopWindow();
  }
  OpenForm(const OpenForm &) = delete;
  OpenForm &operator=(const OpenForm &) = delete;
  newtComponent get() const { return form_; }

 private:
  newtComponent form_;
};

/// newt's window and reflow calls take mutable texts they never change.
inline char *newt_text(const char *text) { return const_cast<char *>(text); }

#endif  // CVN_NEWT_FORM_H
