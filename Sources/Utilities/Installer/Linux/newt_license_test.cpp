/*
 * These tests run read_license_text against real files, against a pipe reached through /proc and
 * against paths that cannot be read, and run license_box_size against a table of screen sizes.
 * Each case checks the result code and that the text is the whole file, cut only at a NUL, or
 * empty.
 */
#include "newt_license.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "test_tempdir.h"

namespace {

// A text of `n` bytes that shows where it was cut: line numbers, not one
// repeated byte.
std::string numbered_text(std::size_t n) {
  // Each line carries its number, so a wrong length shows in which line the cut fell. The resize
  // trims the last line to exactly n bytes.
  std::string text;
  for (int line = 1; text.size() < n; ++line) text += "line " + std::to_string(line) + "\n";
  text.resize(n);
  return text;
}

TEST(LicenseText, ShowsFilesUpToTheLimitWholeAndRefusesLarger) {
  const std::string exact = numbered_text(kLicenseMaxBytes);
  const std::string long_text = numbered_text(70000);  // past the old limit of 65,535
  struct Case {
    const char *what;
    std::string content;
    LicenseRead result;
    std::string shown;
  };
  // The case with a NUL before the limit shows that size is judged on the bytes read, before the
  // cut at the NUL. Its 2 + 1,048,576 bytes are refused even though the text would end after one
  // byte.
  const Case cases[] = {
      {"a short file shows whole", "Terms\nof use\n", LicenseRead::kRead, "Terms\nof use\n"},
      {"an empty file shows nothing", "", LicenseRead::kRead, ""},
      {"70,000 bytes show whole", long_text, LicenseRead::kRead, long_text},
      {"exactly the limit shows whole", exact, LicenseRead::kRead, exact},
      {"one byte over the limit is refused", exact + "X", LicenseRead::kTooLarge, ""},
      {"a NUL before the limit does not save a larger file", std::string("a\0", 2) + exact,
       LicenseRead::kTooLarge, ""},
      {"a NUL byte ends the text", std::string("before\0after", 12), LicenseRead::kRead, "before"},
      {"a NUL byte first gives an empty text", std::string("\0rest", 5), LicenseRead::kRead, ""},
      {"bytes pass unchanged", "\xC3\xA9t\xE9\r\n\t", LicenseRead::kRead, "\xC3\xA9t\xE9\r\n\t"},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("LICENSE", c.content);
    // A non-empty start shows that the text is cleared on every result, kTooLarge included.
    std::string text = "left over";
    ASSERT_EQ(read_license_text(path.c_str(), text), c.result);
    EXPECT_EQ(text.size(), c.shown.size());
    // EXPECT_TRUE prints no contents on failure, so a megabyte mismatch is not dumped; the size
    // check above gives the short message.
    EXPECT_TRUE(text == c.shown);
  }
}

TEST(LicenseText, PipeIsMeasuredByWhatItGives) {
  // No size to stat: only reading tells; the limit is lowered to keep the
  // pipe's writes within its buffer.
  struct Case {
    const char *what;
    std::size_t bytes;
    LicenseRead result;
  };
  // With a limit of 1000 the first read asks for 1001 bytes. 1000 bytes come back short at end of
  // file and are accepted; 1001 bytes fill the request and exceed the limit.
  const Case cases[] = {
      {"at the limit", 1000, LicenseRead::kRead},
      {"over the limit", 1001, LicenseRead::kTooLarge},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string content = numbered_text(c.bytes);
    ASSERT_EQ(write(fds[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
    // Closing the write end lets the read reach end of file instead of waiting for more bytes.
    close(fds[1]);
    const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
    std::string text;
    EXPECT_EQ(read_license_text(path.c_str(), text, 1000), c.result);
    EXPECT_EQ(text, c.result == LicenseRead::kRead ? content : "");
    close(fds[0]);
  }
}

TEST(LicenseText, UnreadableFileFailsWithErrno) {
  TempDir dir;
  struct Case {
    const char *what;
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"missing", dir / "LICENSE", ENOENT},
      {"missing directory", dir / "no/LICENSE", ENOENT},
      {"a directory opens but does not read", dir.path(), EISDIR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "left over";
    // errno is cleared first, so the value checked below can only come from this call, which
    // restores it after fclose.
    errno = 0;
    EXPECT_EQ(read_license_text(c.path.c_str(), text), LicenseRead::kUnreadable);
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(text, "");
  }
}

TEST(LicenseBox, ScreenWidthUpTo64AndRowsLess14NeverBelowOne) {
  struct Case {
    int cols, rows;
    int width, height;
  };
  // The height is rows - 14 with a floor of 1: 80x25 gives 11, 80x15 gives 1, and 80x0 would give
  // -14 but also gets 1.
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
