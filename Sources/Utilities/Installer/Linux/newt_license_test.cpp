#include "newt_license.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "test_tempdir.h"

namespace {

// A text of `n` bytes that shows where it was cut: line numbers, not one
// repeated byte.
std::string numbered_text(std::size_t n) {
  std::string text;
  for (int line = 1; text.size() < n; ++line) text += "line " + std::to_string(line) + "\n";
  text.resize(n);
  return text;
}

TEST(LicenseText, ReadsUpToTheLimitAndStopsAtNul) {
  const std::string big = numbered_text(70000);
  const std::string exact = numbered_text(kLicenseMaxBytes);
  struct Case {
    const char *what;
    std::string content;
    std::string shown;
  };
  const Case cases[] = {
      {"a short file shows whole", "Terms\nof use\n", "Terms\nof use\n"},
      {"an empty file shows nothing", "", ""},
      {"70,000 bytes show their first 65,535", big, big.substr(0, kLicenseMaxBytes)},
      {"exactly 65,535 bytes show whole", exact, exact},
      {"one byte over the limit loses it", exact + "X", exact},
      {"a NUL byte ends the text", std::string("before\0after", 12), "before"},
      {"a NUL byte first gives an empty text", std::string("\0rest", 5), ""},
      {"a NUL past the limit does not count", big + std::string(1, '\0'),
       big.substr(0, kLicenseMaxBytes)},
      {"bytes pass unchanged", "\xC3\xA9t\xE9\r\n\t", "\xC3\xA9t\xE9\r\n\t"},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("LICENSE", c.content);
    std::string text = "left over";
    ASSERT_EQ(read_license_text(path.c_str(), text), 0);
    EXPECT_EQ(text.size(), c.shown.size());
    EXPECT_TRUE(text == c.shown);
  }
}

TEST(LicenseText, UnopenableFileFailsWithErrno) {
  TempDir dir;
  struct Case {
    const char *what;
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"missing", dir / "LICENSE", ENOENT},
      {"missing directory", dir / "no/LICENSE", ENOENT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    errno = 0;
    EXPECT_EQ(read_license_text(c.path.c_str(), text), -1);
    EXPECT_EQ(errno, c.error);
  }
}

TEST(LicenseBox, ScreenWidthUpTo64AndRowsLess14NeverBelowOne) {
  struct Case {
    int cols, rows;
    int width, height;
  };
  const Case cases[] = {
      {80, 25, 64, 11}, {80, 24, 64, 10}, {100, 40, 64, 26}, {50, 25, 50, 11}, {64, 25, 64, 11},
      {80, 15, 64, 1},  {80, 14, 64, 1},  {80, 10, 64, 1},   {80, 0, 64, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    const LicenseBox box = license_box_size(c.cols, c.rows);
    EXPECT_EQ(box.width, c.width);
    EXPECT_EQ(box.height, c.height);
  }
}

}  // namespace
