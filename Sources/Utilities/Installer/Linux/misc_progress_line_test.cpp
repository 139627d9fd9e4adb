/*
 * Table-driven checks of the progress line helpers and of CaptureBuffer. Each test walks an array
 * of inputs with their expected results and names the failing case in its message. The cases pin
 * the edge behaviour that callers rely on: scanf-style number bases, short lines, out-of-range
 * percentages and truncating division.
 */
#include "misc_progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only bytes 1 to 3 are read, so "[12345]" gives 123. "095" stops after its leading 0 because 9 is
// not an octal digit, which gives 0.
TEST(ProgressLine, PercentReadsBytesOneToThreeLikePercentI) {
  const struct {
    const char *line;
    int percent;
  } cases[] = {
      {"[ 42%] Installing", 42},
      {"[100%] Done", 100},
      {"[  7%] x", 7},
      {"[042%] octal", 34},
      {"[010%] octal", 8},
      {"[095%] octal stops at 9", 0},
      {"[0x1%] hexadecimal", 1},
      {"[0XA%] hexadecimal", 10},
      {"[-5 %] negative", -5},
      {"[150%] beyond", 150},
      {"[abc%] letters", 0},
      {"[12345] only three bytes count", 123},
      {"[4", 4},  // a line shorter than the field
      {"[", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(c.percent, progress_line_percent(c.line)) << c.line;
}

TEST(ProgressLine, MessageStartsAtByteSeven) {
  const struct {
    const char *line;  // as examined: a final newline already made a blank
    const char *message;
  } cases[] = {
      {"[ 42%] Installing packages ", "Installing packages "},
      {"[ 42%] ", ""},
      {"[ 42%]", ""},
      {"[", ""},
      {"[ 42%]xy", "y"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.message, progress_line_message(c.line)) << c.line;
  }
}

// The expected values follow (percent + part * 100) / num_parts: 37 in run 1 of 2 gives 137 / 2 =
// 68, and 50 in run 1 of 3 gives 150 / 3 = 50. A count of 0 behaves like a single run.
TEST(ProgressLine, RunsShareTheBarEqually) {
  const struct {
    int percent, num_parts, part, overall;
  } cases[] = {
      // One run: the run's own percentage, unchanged even out of range.
      {42, 1, 0, 42},
      {150, 1, 0, 150},
      {-5, 1, 0, -5},
      {42, 0, 0, 42},
      // An upgrade, first and second run.
      {0, 2, 0, 0},
      {18, 2, 0, 9},
      {37, 2, 0, 18},
      {50, 2, 0, 25},
      {99, 2, 0, 49},
      {100, 2, 0, 50},
      {0, 2, 1, 50},
      {18, 2, 1, 59},
      {37, 2, 1, 68},
      {50, 2, 1, 75},
      {99, 2, 1, 99},
      {100, 2, 1, 100},
      // Division truncates toward zero.
      {-5, 2, 0, -2},
      {50, 3, 1, 50},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.overall, overall_percent(c.percent, c.num_parts, c.part))
        << c.percent << " in run " << c.part << " of " << c.num_parts;
}

TEST(CaptureBuffer, CopiesLinesUntilFullThenNulFillsTheRest) {
  const struct {
    const char *name;
    int size;
    std::vector<std::string> lines;
    std::string expected;  // the whole buffer afterwards; '#' marks untouched bytes
  } cases[] = {
      {"cut inside the second line, no NUL", 10, {"abc\n", "defghij\n"}, "abc\ndefghi"},
      {"exactly full", 8, {"abc\n", "def\n", "more\n"}, "abc\ndef\n"},
      {"shorter output ends in NULs", 10, {"abc\n"}, std::string("abc\n") + std::string(6, '\0')},
      {"no output leaves it untouched", 6, {}, "######"},
      {"size 0 takes nothing", 0, {"abc\n"}, ""},
      {"negative size takes nothing", -4, {"abc\n"}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The string is four bytes longer than the given size and is filled with '#', so the
    // comparison also proves that nothing was written past the size. A negative size leaves only
    // the four guard bytes.
    std::string buffer(static_cast<std::size_t>(c.size > 0 ? c.size : 0) + 4, '#');
    CaptureBuffer capture(buffer.data(), c.size);
    for (const auto &line : c.lines) capture.take(line.data(), line.size());
    capture.finish();
    EXPECT_EQ(c.expected + "####", buffer);  // nothing written beyond the size
  }
}

// With a null buffer there is no room, and take and finish must not write through the pointer; the
// test passes by not crashing.
TEST(CaptureBuffer, NullBufferTakesNothing) {
  CaptureBuffer capture(nullptr, 100);
  EXPECT_EQ(0u, capture.remaining());
  capture.take("abc\n", 4);
  capture.finish();
}

}  // namespace
