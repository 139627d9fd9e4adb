#include "newt_terminal.h"

#include <gtest/gtest.h>

TEST(TerminalCheck, ClassifiesWhatTheTextUiNeeds) {
  using P = TerminalProblem;
  const struct {
    bool in, out;
    const char *term;
    int verdict;
    P expected;
  } cases[] = {
      {true, true, "xterm", 0, P::kNone},
      {false, true, "xterm", 0, P::kNotATerminal},   // input from a pipe or /dev/null
      {true, false, "xterm", 0, P::kNotATerminal},   // output into a file
      {true, true, nullptr, 0, P::kNoTerminalType},  // TERM unset
      {true, true, "", 0, P::kNoTerminalType},
      {true, true, "dumb", -2, P::kTooWeak},
      {true, true, "no-such-term", -1, P::kUnknownType},
      {false, false, nullptr, -1, P::kNotATerminal},  // the first problem is the one told
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    EXPECT_EQ(c.expected, classify_terminal(c.in, c.out, c.term, c.verdict));
  }
}
