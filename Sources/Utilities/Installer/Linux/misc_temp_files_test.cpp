/*
 * Tests openTemp and swapfd through the links in /proc/self/fd, which name the file behind each
 * descriptor. openTemp's stream must read back what was written even though its file is already
 * unlinked. A second swapfd call must undo the first. Standard output can be sent into a temporary
 * file and read back with readTrimmedLines.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "misc.h"
#include "test_tempdir.h"

namespace {

// Reads the /proc/self/fd link of `fd`. readlink does not add a terminating null, so only the `n`
// bytes it returns are used. On failure the result is an empty string.
std::string fd_target(int fd) {
  char target[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
  return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

// Reads the whole file character by character; a file that cannot be opened gives an empty string.
std::string contents(const std::string &path) {
  std::string text;
  if (std::FILE *f = std::fopen(path.c_str(), "r")) {
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
  }
  return text;
}

TEST(OpenTemp, ReadWriteFileWithoutAName) {
  std::FILE *file = openTemp();
  ASSERT_NE(nullptr, file);
  const std::string target = fd_target(fileno(file));
  // The file was created under the template's name and removed at once.
  EXPECT_EQ(0u, target.rfind("/tmp/kxinstall.", 0)) << target;
  // Linux appends " (deleted)" to the link of a file that has been unlinked while still open.
  EXPECT_NE(std::string::npos, target.find(" (deleted)")) << target;
  std::fputs("written\n", file);
  // The stream switches from writing to reading, which needs a positioning call; rewind also goes
  // back to the start of the text.
  std::rewind(file);
  char line[16] = {0};
  ASSERT_NE(nullptr, std::fgets(line, sizeof line, file));
  EXPECT_STREQ("written\n", line);
  std::fclose(file);
}

TEST(SwapFd, ExchangesAndASecondCallRestores) {
  TempDir dir;
  const int a = open(dir.write("a").c_str(), O_WRONLY | O_APPEND);
  const int b = open(dir.write("b").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  const std::string a_target = fd_target(a), b_target = fd_target(b);

  // Both descriptors use O_APPEND, so each write goes to the end of whichever file the descriptor
  // holds at that moment.
  swapfd(a, b);
  EXPECT_EQ(b_target, fd_target(a));
  EXPECT_EQ(a_target, fd_target(b));
  ASSERT_EQ(1, write(a, "1", 1));  // lands in b's file
  swapfd(a, b);
  EXPECT_EQ(a_target, fd_target(a));
  EXPECT_EQ(b_target, fd_target(b));
  ASSERT_EQ(1, write(a, "2", 1));
  close(a);
  close(b);
  EXPECT_EQ("2", contents(dir / "a"));
  EXPECT_EQ("1", contents(dir / "b"));
}

TEST(SwapFd, StandardOutputIntoATemporaryFileAndBack) {
  // What a caller does to collect a command's report for the dependency
  // dialog: standard output into the temporary file, then back.
  std::FILE *report = openTemp();
  // Flushed first, so output still sitting in stdout's buffer reaches the terminal and not the
  // report.
  std::fflush(stdout);
  const std::string out_target = fd_target(STDOUT_FILENO);
  swapfd(STDOUT_FILENO, fileno(report));
  // write() bypasses stdio's buffer, so the bytes land in the temporary file while the swap is in
  // place.
  ASSERT_EQ(7, write(STDOUT_FILENO, "report\n", 7));
  swapfd(STDOUT_FILENO, fileno(report));
  EXPECT_EQ(out_target, fd_target(STDOUT_FILENO));
  char *text = readTrimmedLines(report);
  EXPECT_STREQ("report\n\n", text);
  std::free(text);
  std::fclose(report);
}

}  // namespace
