/*
 * Table tests for the arithmetic of the progress window: the two percentages near the 64-bit
 * limit, the four-column label, and fitting and counting display columns. The text tests switch to
 * C.UTF-8 so that mbrtowc reads UTF-8 and wcwidth gives wide characters two columns. They return
 * to "C" for the tests that follow.
 */
#include "misc_package_percent.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(PackagePercent, AmountOfTheLargerOfAmountAndTotal) {
  struct Case {
    std::uint64_t amount, total;
    unsigned long percent;
  } const cases[] = {
      {0, 100, 0},       {50, 100, 50},    {1, 3, 33},       {2, 3, 66},
      {100, 100, 100},   {150, 100, 100},  {5, 0, 100},      {0, 0, 100},
      {999, 1000, 99},   {kMax, kMax, 100}, {kMax, 1, 100},
      {kMax / 100 + 1, kMax, 1},
  };
  // For kMax / 100 + 1 of kMax, the amount is too large to multiply first, so it is divided by
  // kMax / 100, which gives 1. For 5 of 0 the whole is 5, so the result is 100.
  for (const Case &c : cases)
    EXPECT_EQ(c.percent, package_percent(c.amount, c.total)) << c.amount << " of " << c.total;
}

TEST(OverallPercent, PackagesBeforePlusThePackageInWorkCapped) {
  struct Case {
    const char *what;
    std::uint64_t done, current;
    unsigned long package;
    std::uint64_t divisor;
    unsigned long percent;
  } const cases[] = {
      {"first package of length 1 starts", 0, 1, 0, 1, 0},
      {"halfway through it", 0, 1, 50, 1, 50},
      {"the second package starts", 1, 0, 0, 1, 100},
      {"nothing started", 0, 0, 0, 1, 0},
      {"a longer first package reaches 100 early", 0, 4, 30, 1, 100},
      {"a divisor spreads it", 2, 2, 50, 4, 75},
      {"a divisor of 0 counts as 1", 0, 1, 40, 0, 40},
      // Wrapped, each of these would come to 84.
      {"done beyond 2^64 / 100 saturates", kMax / 100 + 1, 0, 0, 1, 100},
      {"the package in work beyond 2^64 / 100 saturates", 0, kMax / 100 + 1, 100, 1, 100},
      {"the sum beyond 2^64 saturates", kMax / 200, kMax / 200 + 1, 100, 1, 100},
  };
  // Worked examples: 0 × 100 + 4 × 30 = 120, capped to 100; (2 × 100 + 2 × 50) ÷ 4 = 300 ÷ 4 = 75.
  // In the last case both terms fit in 64 bits but their sum does not, so the sum saturates.
  for (const Case &c : cases)
    EXPECT_EQ(c.percent, overall_percent(c.done, c.current, c.package, c.divisor)) << c.what;
}

TEST(PercentLabel, ThreeColumnsAndThePercentSign) {
  EXPECT_EQ("  0%", percent_label(0));
  EXPECT_EQ("  7%", percent_label(7));
  EXPECT_EQ(" 42%", percent_label(42));
  EXPECT_EQ("100%", percent_label(100));
  // The value is clamped before formatting, so the label fits its five-byte buffer.
  EXPECT_EQ("100%", percent_label(12345));  // never beyond its four columns
}

TEST(FitToColumns, CutsAtACharacterAndFillsWithBlanks) {
  // Column counts depend on the locale, so the expected values hold only under a UTF-8 locale.
  std::setlocale(LC_ALL, "C.UTF-8");
  struct Case {
    const char *what;
    const char *text;
    int columns;
    const char *fitted;
  } const cases[] = {
      {"short text filled", "ab", 5, "ab   "},
      {"exact", "abcde", 5, "abcde"},
      {"long text cut", "abcdefgh", 5, "abcde"},
      {"NULL is empty", nullptr, 3, "   "},
      {"no columns", "abc", 0, ""},
      // "Größe" is 5 columns in 7 bytes; a cut never splits the ß.
      {"two-byte letters count one column", "Gr\xC3\xB6\xC3\x9F" "e", 5, "Gr\xC3\xB6\xC3\x9F" "e"},
      {"cut before a two-byte letter", "Gr\xC3\xB6\xC3\x9F" "e", 3, "Gr\xC3\xB6"},
      // "漢字" is two double-width characters: 3 columns hold only one.
      {"wide character does not fit half", "\xE6\xBC\xA2\xE5\xAD\x97", 3, "\xE6\xBC\xA2 "},
      {"unreadable byte counts one column", "a\xFF" "b", 2, "a\xFF"},
  };
  // In the wide case the first character takes 2 columns, and the second would need 4 of 3, so the
  // walk stops and one blank fills the gap. The unreadable byte fails mbrtowc, so it is copied
  // alone as one column and the conversion state is reset.
  for (const Case &c : cases) EXPECT_EQ(c.fitted, fit_to_columns(c.text, c.columns)) << c.what;
  // Back to "C", so later tests do not run under UTF-8.
  std::setlocale(LC_ALL, "C");
}

TEST(DisplayColumns, CountsWhatTheScreenShows) {
  std::setlocale(LC_ALL, "C.UTF-8");
  struct Case {
    const char *what;
    const char *text;
    int columns;
  } const cases[] = {
      {"ASCII", "Summary:", 8},
      {"NULL", nullptr, 0},
      {"two-byte letters", "\xC3\x9C" "bersicht:", 10},
      {"double-width characters", "\xE6\xBC\xA2\xE5\xAD\x97", 4},
      {"unreadable byte", "a\xFF" "b", 3},
  };
  // The walk runs with unlimited columns, so the two-byte letter counts one column beside nine
  // ASCII bytes: 10.
  for (const Case &c : cases) EXPECT_EQ(c.columns, display_columns(c.text)) << c.what;
  std::setlocale(LC_ALL, "C");
}

}  // namespace
