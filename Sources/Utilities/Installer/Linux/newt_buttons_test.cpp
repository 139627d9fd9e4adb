/*
 * Checks button_row_pad's arithmetic and the layout each row builder produces, without a terminal.
 * Each built row is placed at column 0, and every button's column and width are read back and
 * compared with a table. Every result follows from the pad, the label lengths and one column
 * between neighbours. The compact bar is checked the same way, including its one-button and
 * no-button forms.
 */
#include "newt_buttons.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "instnewt.h"

namespace {

// Worked example: "Next/Cancel" is 60 - 6 - 6 - 12 = 36. With three buttons, 60 - 4 - 4 - 6 - 12 =
// 34.
TEST(ButtonRowPad, WidthMinusLabelBytesMinusTwelve) {
  struct Case {
    const char *what;
    int width;
    std::initializer_list<const char *> labels;
    int pad;
  };
  // "exactly no room left" is 24 - 6 - 6 - 12 = 0. "labels too long" is 30 - 23 - 6 - 12 = -11,
  // which is clamped to 0. Empty labels leave 60 - 12 = 48.
  const Case cases[] = {
      {"Next/Cancel", 60, {"Next >", "Cancel"}, 36},
      {"Install/Skip", 60, {"Install", " Skip "}, 35},
      {"Retry/Cancel", 60, {"Retry", "Cancel"}, 37},
      {"three buttons subtract 12, not 18", 60, {"Next", "Skip", "Cancel"}, 34},
      {"license", 60, {" Accept ", " Decline "}, 31},
      {"agreement", 60, {" Agree ", " Disagree "}, 31},
      {"finish with reboot", 60, {" Exit ", "Reboot"}, 36},
      {"finish without reboot", 60, {" Exit "}, 42},
      {"translation 3 bytes longer", 60, {"Next >>>>", "Cancel"}, 33},
      // "Далее >": 5 two-byte letters, a blank and ">" are 12 bytes, 7 columns.
      {"multibyte label counts bytes",
       60,
       {"\xD0\x94\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xB5 >", "Cancel"},
       30},
      {"narrower width", 50, {"Next >", "Cancel"}, 26},
      {"exactly no room left", 24, {"Next >", "Cancel"}, 0},
      {"labels too long: no negative pad", 30, {"A very long first label", "Cancel"}, 0},
      {"width smaller than the constant", 5, {"Ok"}, 0},
      {"empty labels", 60, {"", ""}, 48},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(button_row_pad(c.width, c.labels), c.pad);
  }
}

// Where newt puts a row's buttons: the row is placed at column 0 and each
// button reports its column and width (label bytes + 5).
struct Placed {
  int left;
  int width;
  // Defaulted equality lets EXPECT_EQ compare whole vectors; operator<< prints a readable value
  // when a case fails.
  bool operator==(const Placed &) const = default;
  friend std::ostream &operator<<(std::ostream &out, const Placed &p) {
    return out << "{left " << p.left << ", width " << p.width << "}";
  }
};

// Consumes the row: after reading the positions it frees the grid and destroys the buttons, so
// neither may be used after the call.
std::vector<Placed> place_row(newtGrid row, const std::vector<newtComponent> &buttons) {
  newtGridPlace(row, 0, 0);
  std::vector<Placed> placed;
  for (newtComponent button : buttons) {
    int left = 0, top = 0, w = 0, h = 0;
    newtComponentGetPosition(button, &left, &top);
    newtComponentGetSize(button, &w, &h);
    placed.push_back({left, w});
  }
  newtGridFree(row, 1);
  for (newtComponent button : buttons) newtComponentDestroy(button);
  return placed;
}

// Builders laid out without a terminal: newt places components in memory.
TEST(ButtonRows, ButtonsSitLeftToRightAfterThePad) {
  struct Case {
    const char *what;
    std::function<std::vector<Placed>()> build;
    std::vector<Placed> expected;
  };
  const Case cases[] = {
      {"installButtons: Next > then Cancel",
       [] {
         newtComponent next = nullptr, cancel = nullptr;
         newtGrid row = installButtons(60, &next, &cancel);
         // "Next >" is 6 bytes, giving width 11, and sits at pad 36. "Cancel" follows at 36 + 11 +
         // 1 = 48.
         return place_row(row, {next, cancel});
       },
       {{36, 11}, {48, 11}}},
      {"installButtons2: Install then Skip",
       [] {
         newtComponent next = nullptr, cancel = nullptr;
         newtGrid row = installButtons2(60, &next, &cancel);
         // "Install" is 7 bytes, so the pad is 35 and the width 12. " Skip " starts at 35 + 12 + 1
         // = 48.
         return place_row(row, {next, cancel});
       },
       {{35, 12}, {48, 11}}},
      {"installButtonsWithTxt: the caller's labels, left then right",
       [] {
         newtComponent left = nullptr, right = nullptr;
         newtGrid row = installButtonsWithTxt(60, &left, &right, "Retry", "Cancel");
         return place_row(row, {left, right});
       },
       {{37, 10}, {48, 11}}},
      {"installButtons3: each handle gets the label after it",
       [] {
         newtComponent left = nullptr, right = nullptr;
         newtGrid row = installButtons3(60, &left, "Retry", &right, "Cancel");
         return place_row(row, {left, right});
       },
       {{37, 10}, {48, 11}}},
      {"three buttons",
       [] {
         newtComponent next = nullptr, skip = nullptr, cancel = nullptr;
         newtGrid row =
             installButtonsNextSkipCancel(60, &next, &skip, &cancel, "Next", "Skip", "Cancel");
         // The buttons are 9, 9 and 11 wide. Starting at pad 34, they sit at 34, then 34 + 9 + 1 =
         // 44, then 44 + 9 + 1 = 54.
         return place_row(row, {next, skip, cancel});
       },
       {{34, 9}, {44, 9}, {54, 11}}},
      {"labels too long for the width start at the left edge",
       [] {
         newtComponent left = nullptr, right = nullptr;
         // The pad 20 - 15 - 5 - 12 is negative and becomes 0. The 15-byte label is 20 wide, so
         // "Right" starts at 0 + 20 + 1 = 21.
         newtGrid row = installButtonsWithTxt(20, &left, &right, "Long left label", "Right");
         return place_row(row, {left, right});
       },
       {{0, 20}, {21, 10}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.build(), c.expected);
  }
}

TEST(ButtonRows, CancelAloneWhenNextIsNull) {
  newtComponent cancel = nullptr;
  // The lone "Cancel" button uses a fixed pad of 1, not button_row_pad, and is 6 + 5 = 11 wide.
  newtGrid row = installButtons(60, nullptr, &cancel);
  ASSERT_NE(cancel, nullptr);
  int w = 0, h = 0;
  newtGridGetSize(row, &w, &h);
  EXPECT_EQ(w, 1 + 11);  // pad 1, then the button
  EXPECT_EQ(place_row(row, {cancel}), (std::vector<Placed>{{1, 11}}));
}

TEST(CompactButtonRow, EachButtonOneColumnRightOfTheOneBefore) {
  newtComponent one = nullptr, two = nullptr, three = nullptr;
  // Each button has a pad of 1 in front of it. "One" is 6 wide at 1, "Two" at 1 + 6 + 1 = 8, and
  // "Three" is 8 wide at 8 + 6 + 1 = 15.
  newtGrid row = newtCompactButtonBar("One", &one, "Two", &two, "Three", &three, nullptr);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(three, nullptr);
  int w = 0, h = 0;
  newtGridGetSize(row, &w, &h);
  // A compact button is its label and 3 columns: "<", ">" and a blank.
  EXPECT_EQ(w, (1 + 6) + (1 + 6) + (1 + 8));
  EXPECT_EQ(h, 1);
  EXPECT_EQ(place_row(row, {one, two, three}), (std::vector<Placed>{{1, 6}, {8, 6}, {15, 8}}));
}

TEST(CompactButtonRow, SingleButtonAndNoButton) {
  newtComponent only = nullptr;
  newtGrid row = newtCompactButtonBar("Only", &only, nullptr);
  EXPECT_EQ(place_row(row, {only}), (std::vector<Placed>{{1, 7}}));
  // With no buttons the grid has one empty cell, and that cell has width 0.
  newtGrid empty = newtCompactButtonBar(nullptr, nullptr, nullptr);
  int w = -1, h = -1;
  newtGridGetSize(empty, &w, &h);
  EXPECT_EQ(w, 0);
  newtGridFree(empty, 1);
}

}  // namespace
