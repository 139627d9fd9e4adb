/*
 * Checks passwdfilter against a table of cases. Each case starts from a zeroed buffer holding the
 * text before, passes one key at one cursor position, and compares the returned key and the
 * buffer's text afterwards. A kept printable key must come back as '*', a refused key as 0, and an
 * editing key unchanged, with the buffer taking the same edit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "instnewt.h"

namespace {

TEST(PasswordFilter, KeepsWhatTheEntryShowsAsAsterisks) {
  const std::string full(31, 'x');
  struct Case {
    const char *what;
    std::string before;
    int ch, cursor;
    // What the filter must return: '*', 0, or the key itself.
    int result;
    std::string after;
  } const cases[] = {
      {"letter at the start", "", 'A', 0, '*', "A"},
      {"letter at the end", "ab", 'c', 2, '*', "abc"},
      {"letter inserted in the middle", "ac", 'b', 1, '*', "abc"},
      {"blank and tilde are printable", "a", ' ', 1, '*', "a "},
      {"the 31st character", std::string(30, 'x'), '~', 30, '*', full.substr(0, 30) + "~"},
      {"a 32nd is refused, never shown", full, 'A', 31, 0, full},
      {"a byte beyond ASCII is refused", "a", 0xC3, 1, 0, "a"},
      {"backspace takes the character before the cursor", "abc", NEWT_KEY_BKSPC, 2, NEWT_KEY_BKSPC,
       "ac"},
      {"backspace as DEL", "abc", 127, 3, 127, "ab"},
      {"backspace at the start", "abc", NEWT_KEY_BKSPC, 0, NEWT_KEY_BKSPC, "abc"},
      {"delete takes the character at the cursor", "abc", NEWT_KEY_DELETE, 0, NEWT_KEY_DELETE,
       "bc"},
      {"delete at the end", "abc", NEWT_KEY_DELETE, 3, NEWT_KEY_DELETE, "abc"},
      {"^D deletes", "abc", 4, 1, 4, "ac"},
      {"^K cuts from the cursor", "abcd", 11, 1, 11, "a"},
      {"^U cuts before the cursor", "abcd", 21, 3, 21, "d"},
      {"tab passes", "ab", '\t', 1, '\t', "ab"},
      {"a cursor key passes", "ab", NEWT_KEY_LEFT, 2, NEWT_KEY_LEFT, "ab"},
      {"a function key passes", "ab", NEWT_KEY_F1, 0, NEWT_KEY_F1, "ab"},
      {"a cursor beyond the buffer's text passes", "ab", 'A', 5, 'A', "ab"},
      {"a negative cursor passes", "ab", 'A', -1, 'A', "ab"},
  };
  for (const Case &c : cases) {
    // Eight bytes beyond the 32 the filter may use, so a stray write shows up as a nonzero byte in
    // the check below.
    char buffer[40];
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, c.before.data(), c.before.size());
    // The filter ignores its entry argument, so nullptr serves.
    EXPECT_EQ(c.result, passwdfilter(nullptr, buffer, c.ch, c.cursor)) << c.what;
    EXPECT_EQ(c.after, std::string(buffer)) << c.what;
    // Never a byte beyond the 32 the buffer must have.
    for (std::size_t i = 32; i < sizeof buffer; ++i) EXPECT_EQ(0, buffer[i]) << c.what;
  }
}

}  // namespace
