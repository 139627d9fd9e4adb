/*
 * Table-driven tests pin down the package-list helpers: what counts as an empty list or a
 * mandatory one, which marks turn into dashes, and where a question format is split around its
 * list. Each case prints its input on failure, and a null list prints as "(null)".
 */
#include <gtest/gtest.h>

#include <string>

#include "cvninstall_driver.h"

namespace {

TEST(PackageList, EmptyMeansNoLetterOrDigit) {
  const struct {
    const char *list;
    int empty;
  } cases[] = {
      {nullptr, 1}, {"", 1}, {"  \n\t\n", 1}, {"- \n", 1}, {"m gcc\n", 0}, {"\n\n7", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.empty, check_list_empty(c.list)) << (c.list ? c.list : "(null)");
}

// " m gcc" gives 0 because only byte zero is tested, and "o make\nm gcc" gives 0 because a
// mandatory line after an optional one is not seen.
TEST(PackageList, MandatoryOnlyByTheFirstByte) {
  const struct {
    const char *list;
    int mandatory;
  } cases[] = {
      {nullptr, 0}, {"", 0}, {"m gcc\n", 1}, {"o make\nm gcc\n", 0}, {" m gcc\n", 0}, {"mc\n", 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.mandatory, check_list_for_mandatory_packages(c.list))
        << (c.list ? c.list : "(null)");
}

// The "o a%sb" case shows that a "%s" inside a package name passes through unchanged.
TEST(PackageList, DisplayFormTurnsTheFirstMarkOfEachLineIntoADash) {
  const struct {
    const char *list, *shown;
  } cases[] = {
      {"m gcc\no make\n", "- gcc\n- make\n"},
      {"m lib-m o\n", "- lib-m o\n"},              // later pairs on a line stay
      {"some foo bar\n", "some fo- bar\n"},        // an "o " after other text, no mark
      {"mo\nm x\n", "mo\n- x\n"},                  // a mark needs its blank
      {"o a%sb\n", "- a%sb\n"},
      {"", ""},
  };
  for (const auto &c : cases) {
    std::string text = c.list;
    EXPECT_EQ(0, prepare_output_message(text.data()));
    EXPECT_EQ(c.shown, text) << c.list;
  }
  // A null message is refused with 1, and nothing is written.
  EXPECT_EQ(1, prepare_output_message(nullptr));
}

TEST(PackageList, ListFormatSplitsAtItsPercentS) {
  const struct {
    const char *format;
    bool split;
    const char *intro, *question;
  } cases[] = {
      {"Install these:\n%sNow?", true, "Install these:", "Now?"},
      {"Install these: %s", true, "Install these: ", ""},
      {"%s", true, "", ""},
      {"Only the last newline goes:\n\n%sNow?", true, "Only the last newline goes:\n", "Now?"},
      {"100%% of these:\n%s%%s stays, and %%", true, "100% of these:", "%s stays, and %"},
      {"%%s is no place for the list:\n%sNow?", true, "%s is no place for the list:", "Now?"},
      {"The first %s only:\n%s", true, "The first ", " only:\n%s"},
      {"No list here.", false, "kept", "kept"},
      {"Not this either: %%s", false, "kept", "kept"},
  };
  for (const auto &c : cases) {
    // Both outputs start as "kept", so the cases without a bare "%s" can show that a failed split
    // leaves them as they were.
    std::string intro = "kept", question = "kept";
    EXPECT_EQ(c.split, split_list_format(c.format, intro, question)) << c.format;
    EXPECT_EQ(c.intro, intro) << c.format;
    EXPECT_EQ(c.question, question) << c.format;
  }
}

}  // namespace
