#include "newt_terminal.h"

#include <gtest/gtest.h>

#include <string>

TEST(TerminalCheck, ClassifiesWhatTheTextUiNeeds) {
  using P = TerminalProblem;
  const struct {
    bool in, out;
    const char *term;
    int verdict;
    int cols, rows;
    P expected;
  } cases[] = {
      {true, true, "xterm", 0, 80, 24, P::kNone},
      {false, true, "xterm", 0, 80, 24, P::kNotATerminal},   // input from a pipe or /dev/null
      {true, false, "xterm", 0, 80, 24, P::kNotATerminal},   // output into a file
      {true, true, nullptr, 0, 80, 24, P::kNoTerminalType},  // TERM unset
      {true, true, "", 0, 80, 24, P::kNoTerminalType},
      {true, true, "dumb", -2, 80, 24, P::kTooWeak},
      {true, true, "no-such-term", -1, 80, 24, P::kUnknownType},
      {false, false, nullptr, -1, 0, 0, P::kNotATerminal},  // the first problem is the one told
      // The smallest terminal the screens need, and one column or row less.
      {true, true, "xterm", 0, 70, 14, P::kNone},
      {true, true, "xterm", 0, 69, 14, P::kTooSmall},
      {true, true, "xterm", 0, 70, 13, P::kTooSmall},
      {true, true, "xterm", 0, 20, 5, P::kTooSmall},
      {true, true, "dumb", -2, 20, 5, P::kTooWeak},  // the size of an unusable type is no matter
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.term ? c.term : "(unset)") + " " + std::to_string(c.cols) + "x" +
                 std::to_string(c.rows));
    EXPECT_EQ(c.expected, classify_terminal(c.in, c.out, c.term, c.verdict, c.cols, c.rows));
  }
}
