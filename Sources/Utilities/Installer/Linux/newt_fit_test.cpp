/*
 * Table tests check the row arithmetic of newt_fit.h without a terminal. Each case gives a screen
 * height and the rows needed besides the text, then checks the rows handed out, covering odd
 * screens, empty parts and screens with nothing left.
 */
#include "newt_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowRowsOnScreen, EvenScreensGiveEveryRowOddOnesKeepOneFreeAboveAndBelow) {
  struct Case {
    int screen_rows;
    int window_rows;
  };
  // An odd screen loses two rows, so 25 gives 23 and 3 gives 1. A 1-row screen would give -1 and
  // is held at 0.
  const Case cases[] = {
      {25, 23}, {24, 24}, {15, 13}, {12, 12}, {120, 120}, {3, 1}, {2, 2}, {1, 0}, {0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.window_rows, window_rows_on_screen(c.screen_rows)) << c.screen_rows << " rows";
  }
}

TEST(FittedTextRows, TextKeepsItsRowsWhenTheyFitElseTakesWhatIsLeft) {
  // A question at 80x25: frame and blank rows 4, the button row 4.
  struct Case {
    const char *what;
    int screen_rows;
    int other_rows;
    int text_rows;
    int rows;
  };
  // At 25 rows, 23 - 8 = 15 rows are left for the text. At 12 rows with 12 others nothing is left,
  // which is raised to 1. A text of 0 rows still keeps 0, because the text's own rows are the
  // upper bound.
  const Case cases[] = {
      {"a short text is left alone", 25, 8, 4, 4},
      {"a text that just fits", 25, 8, 15, 15},
      {"one row more than fits", 25, 8, 16, 15},
      {"120 packages on 25 rows", 25, 8, 122, 15},
      {"an even screen gives one row more", 24, 8, 122, 16},
      {"a small screen", 12, 8, 122, 4},
      {"nothing left: still 1 row", 12, 12, 122, 1},
      {"more than the screen around it: still 1 row", 12, 30, 122, 1},
      {"an empty text stays empty", 12, 30, 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.rows, fitted_text_rows(c.screen_rows, c.other_rows, c.text_rows)) << c.what;
  }
}

TEST(FittedRowsForTwo, PartsShareWhatIsLeft) {
  // 8 other rows: 80x25 leaves 15 rows, 80x24 16, 80x12 4, 80x8 none.
  struct Case {
    const char *what;
    int screen_rows;
    int first_rows;
    int second_rows;
    int second_min;
    int first;
    int second;
  };
  // With both parts tall on 25 rows, 15 are left. The first claims 15 / 2 = 7, the second takes 15
  // - 7 = 8, and the first then gets 15 - 8 = 7. On 10 rows nothing is left, so second_min gives
  // the second part 3 and the first part its floor of 1.
  const Case cases[] = {
      {"both fit", 25, 4, 3, 1, 4, 3},
      {"both fit exactly", 25, 10, 5, 1, 10, 5},
      {"a tall first part takes what the second leaves", 25, 100, 3, 1, 12, 3},
      {"a tall second part takes what the first leaves", 25, 3, 100, 1, 3, 12},
      {"both tall: the first gets the smaller half", 25, 100, 100, 1, 7, 8},
      {"both tall on an even split", 24, 100, 100, 1, 8, 8},
      {"a second part of its minimum", 25, 100, 2, 2, 13, 2},
      {"the minimum of the second part wins over the half", 10, 100, 100, 3, 1, 3},
      {"a second part smaller than its minimum keeps its rows", 25, 100, 1, 2, 14, 1},
      {"an absent first part", 25, 0, 100, 1, 0, 15},
      {"an absent second part", 25, 100, 0, 1, 15, 0},
      {"a small screen", 12, 100, 100, 1, 2, 2},
      {"nothing left: 1 row each", 8, 100, 100, 1, 1, 1},
  };
  for (const Case &c : cases) {
    const RowSplit rows =
        fitted_rows_for_two(c.screen_rows, 8, c.first_rows, c.second_rows, c.second_min);
    EXPECT_EQ(c.first, rows.first) << c.what;
    EXPECT_EQ(c.second, rows.second) << c.what;
  }
}

}  // namespace
