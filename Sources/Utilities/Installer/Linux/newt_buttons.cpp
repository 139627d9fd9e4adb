// Button rows of the question screens: one row of buttons set against the
// right edge of a nominal width, all the space left over in front of the
// first button and one column between the buttons.
#include "newt_buttons.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "i18n.h"
#include "instnewt.h"

int button_row_pad(int width, std::initializer_list<const char *> labels) {
  long pad = static_cast<long>(width) - 12;
  for (const char *label : labels) pad -= static_cast<long>(std::strlen(label));
  return pad < 0 ? 0 : static_cast<int>(pad);
}

namespace {
struct RowButton {
  newtComponent *handle;
  const char *label;
};

// Builds the row of 2 or 3 buttons, left to right; `pad` goes in front of
// the first one.
newtGrid button_row(int pad, std::initializer_list<RowButton> buttons) {
  newtGrid row = newtCreateGrid(static_cast<int>(buttons.size()), 1);
  int column = 0;
  for (const RowButton &button : buttons) {
    *button.handle = newtButton(-1, -1, button.label);
    newtGridSetField(row, column, 0, NEWT_GRID_COMPONENT, *button.handle, column == 0 ? pad : 1, 0,
                     0, 0, NEWT_ANCHOR_RIGHT, 0);
    ++column;
  }
  return row;
}

newtGrid two_buttons(int width, newtComponent *left, const char *left_label, newtComponent *right,
                     const char *right_label) {
  return button_row(button_row_pad(width, {left_label, right_label}),
                    {{left, left_label}, {right, right_label}});
}
}  // namespace

newtGrid installButtons(int width, newtComponent *next, newtComponent *cancel) {
  if (next == nullptr) {
    // Only "Cancel", one column in from the left; `next` is left alone.
    return button_row(1, {{cancel, _("Cancel")}});
  }
  return two_buttons(width, next, _("Next >"), cancel, _("Cancel"));
}

newtGrid installButtons2(int width, newtComponent *next, newtComponent *cancel) {
  return two_buttons(width, next, _("Install"), cancel, _(" Skip "));
}

newtGrid installButtonsWithTxt(int width, newtComponent *left_btn, newtComponent *right_btn,
                               const char *left_btn_label, const char *right_btn_label) {
  return two_buttons(width, left_btn, left_btn_label, right_btn, right_btn_label);
}

newtGrid installButtons3(int width, newtComponent *lbt, const char *lbt_txt, newtComponent *rbt,
                         const char *rbt_txt) {
  return two_buttons(width, lbt, lbt_txt, rbt, rbt_txt);
}

newtGrid installButtonsNextSkipCancel(int width, newtComponent *next_btn, newtComponent *skip_btn,
                                      newtComponent *cancel_btn, const char *next_label,
                                      const char *skip_label, const char *cancel_label) {
  // The constant stays 12 for three buttons, as for two.
  return button_row(button_row_pad(width, {next_label, skip_label, cancel_label}),
                    {{next_btn, next_label}, {skip_btn, skip_label}, {cancel_btn, cancel_label}});
}

newtGrid newtCompactButtonBarv(const char *button1, newtComponent *b1, va_list args) {
  struct Pair {
    const char *label;
    newtComponent *handle;
  };
  std::vector<Pair> pairs;
  for (Pair pair{button1, b1}; pair.label != nullptr;) {
    pairs.push_back(pair);
    pair.label = va_arg(args, const char *);
    if (pair.label != nullptr) pair.handle = va_arg(args, newtComponent *);
  }
  // A row without buttons is one empty cell: newt has no grid of 0 columns.
  newtGrid row = newtCreateGrid(std::max(static_cast<int>(pairs.size()), 1), 1);
  int column = 0;
  for (const Pair &pair : pairs) {
    newtComponent button = newtCompactButton(-1, -1, pair.label);
    if (pair.handle != nullptr) *pair.handle = button;
    newtGridSetField(row, column++, 0, NEWT_GRID_COMPONENT, button, 1, 0, 0, 0, 0, 0);
  }
  return row;
}

newtGrid newtCompactButtonBar(const char *button1, newtComponent *b1, ...) {
  va_list args;
  va_start(args, b1);
  newtGrid row = newtCompactButtonBarv(button1, b1, args);
  va_end(args);
  return row;
}
