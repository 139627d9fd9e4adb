// newt_fit.h - how tall a caller's text may be so that its window fits the
// screen, and the text boxes built to that height.
//
// A screen of the toolkit is a centred window around a grid: its frame, a
// blank row above and below the grid, and the grid's rows.  A text taller
// than what the screen leaves for it gets a scrolling text box of the rows
// that are left, so that the title and the buttons stay on the screen.
#ifndef CVN_NEWT_FIT_H
#define CVN_NEWT_FIT_H

#include <newt.h>

#include <string>

/// Rows a window takes besides its grid: the frame (with the title in its
/// top row) and the blank row newt leaves above and below the grid.
inline constexpr int kWindowFrameRows = 4;

/// The most rows (frame included) that a centred window may have on a
/// screen of `screen_rows` rows and still be seen whole.  newt (0.52.23,
/// tried in a terminal) centres a window and then, on a screen of an odd
/// number of rows, moves a window whose top row would be odd one row up:
/// there a window keeps one row free above and below it, on an even screen
/// it may take every row.  At least 0.
int window_rows_on_screen(int screen_rows);

/// Rows for a text of `text_rows` rows in a window that needs `other_rows`
/// rows besides the text (frame, blank rows, other components, buttons) on
/// a screen of `screen_rows` rows: the text's own rows when they fit, else
/// the rows that are left, at least 1.
int fitted_text_rows(int screen_rows, int other_rows, int text_rows);

/// Rows of two parts of one window that may both be tall (two texts, or a
/// text and a list).
struct RowSplit {
  int first;
  int second;
};
/// Both parts keep their own rows when they fit together.  Otherwise each
/// part gets at least half of the rows that are left (the first part the
/// smaller half) unless it needs fewer, and the other part takes the rest;
/// never more than a part's own rows, never less than 1 for the first part
/// and `second_min` for the second (when it has that many rows of its own).
RowSplit fitted_rows_for_two(int screen_rows, int other_rows, int first_rows, int second_rows,
                             int second_min = 1);

/// The current screen's number of rows, as newt sees it.
int screen_rows();

/// Rows of the component `co` as a grid lays it out.
int component_rows(newtComponent co);

/// A caller's text reflowed for a text box, as newtTextboxReflowed does it.
class ReflowedText {
 public:
  ReflowedText(const char *text, int reflow_width, int flex_down, int flex_up);
  /// Rows of the reflowed text.
  int rows() const { return rows_; }
  /// A text box `height` rows high holding the text.  It scrolls when the
  /// text has more rows than `height - extra` (`extra` blank rows under the
  /// text belong to the box); then it is 2 columns wider for its scroll bar
  /// and takes the focus, so that Tab reaches it and the arrow and page keys
  /// scroll it.
  newtComponent box(int height, int extra = 0) const;

 private:
  std::string text_;
  int width_ = 0;
  int rows_ = 0;
};

#endif  // CVN_NEWT_FIT_H
