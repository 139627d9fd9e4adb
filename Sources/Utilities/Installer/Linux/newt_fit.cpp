#include "newt_fit.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "newt_form.h"

int window_rows_on_screen(int screen_rows) {
  // newtCenteredWindow puts a window of h rows inside its frame at row
  // (screen_rows - h) / 2, one row less when the screen's rows and that row
  // are odd; the frame takes the row above and the row below.
  const int rows = screen_rows % 2 == 0 ? screen_rows : screen_rows - 2;
  return std::max(rows, 0);
}

int fitted_text_rows(int screen_rows, int other_rows, int text_rows) {
  const int left = window_rows_on_screen(screen_rows) - other_rows;
  return std::min(text_rows, std::max(left, 1));
}

RowSplit fitted_rows_for_two(int screen_rows, int other_rows, int first_rows, int second_rows,
                             int second_min) {
  const int left = window_rows_on_screen(screen_rows) - other_rows;
  // The first part claims at most the smaller half; the second takes what
  // that leaves, and the first then takes whatever the second left over.
  const int first_claim = std::min(first_rows, left / 2);
  const int second = std::min(second_rows, std::max(left - first_claim, second_min));
  const int first = std::min(first_rows, std::max(left - second, 1));
  return {first, second};
}

int screen_rows() {
  int cols = 0, rows = 0;
  newtGetScreenSize(&cols, &rows);
  return rows;
}

int component_rows(newtComponent co) {
  newtGrid grid = newtCreateGrid(1, 1);
  newtGridSetField(grid, 0, 0, NEWT_GRID_COMPONENT, co, 0, 0, 0, 0, 0, 0);
  int width = 0, rows = 0;
  newtGridGetSize(grid, &width, &rows);
  newtGridFree(grid, 0);  // the component stays with its owner
  return rows;
}

ReflowedText::ReflowedText(const char *text, int reflow_width, int flex_down, int flex_up) {
  const std::unique_ptr<char, decltype(&std::free)> reflowed(
      newtReflowText(newt_text(text), reflow_width, flex_down, flex_up, &width_, &rows_),
      &std::free);
  text_ = reflowed.get();
}

newtComponent ReflowedText::box(int height, int extra) const {
  int flags = NEWT_FLAG_WRAP;
  if (rows_ > height - extra) flags |= NEWT_FLAG_SCROLL;
  newtComponent box = newtTextbox(-1, -1, width_, height, flags);
  newtTextboxSetText(box, text_.c_str());
  return box;
}
