#include <gtest/gtest.h>

#include <cstring>

#include "instnewt.h"

namespace {

TEST(PasswordFilter, StoresPrintableKeysAtTheCursorAndShowsAnAsterisk) {
  struct Case {
    const char *what;
    int ch, cursor;
    int result;
    int stored;  // the byte at `cursor` afterwards (0 = untouched)
  } const cases[] = {
      {"letter at the start", 'A', 0, '*', 'A'},
      {"blank is printable", ' ', 5, '*', ' '},
      {"tilde, the last printable", '~', 30, '*', '~'},
      {"beyond position 30 passes", 'A', 31, 'A', 0},
      {"tab passes", '\t', 0, '\t', 0},
      {"delete passes", 127, 0, 127, 0},
      {"a function key passes", NEWT_KEY_F1, 0, NEWT_KEY_F1, 0},
      {"a byte above ASCII passes", 0xC3, 0, 0xC3, 0},
      {"a negative cursor passes", 'A', -1, 'A', 0},
  };
  for (const Case &c : cases) {
    char buffer[40];
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(c.result, passwdfilter(nullptr, buffer, c.ch, c.cursor)) << c.what;
    if (c.cursor >= 0 && c.cursor < 40) {
      EXPECT_EQ(c.stored, buffer[c.cursor]) << c.what;
    }
    // Nothing else in the buffer changes: no terminator is written.
    for (int i = 0; i < 40; ++i)
      if (i != c.cursor) {
        EXPECT_EQ(0, buffer[i]) << c.what << " at " << i;
      }
  }
}

}  // namespace
