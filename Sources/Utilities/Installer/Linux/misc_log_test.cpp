/*
 * Tests the installation log: the stamp in several time zones, the layout of write_log's entries,
 * appending and re-creating the file, and end_open_log_line. It also covers a missing or
 * unwritable path, and when the failure notice reaches standard error. LogTo and RunMode set the
 * globals log_path, unattended and innewt for one scope and put them back. RunMode also resets the
 * notice on entry and exit, so every case starts with no failure recorded. Standard error is
 * captured with gtest's capture calls to check exactly what was said.
 */
#include "misc_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "install.h"
#include "misc.h"
#include "test_tempdir.h"

namespace {

// Runs the body with log_path pointing at `path`, restoring it afterwards.
class LogTo {
 public:
  // log_path points into path_; the destructor restores the saved pointer before path_ is
  // destroyed.
  explicit LogTo(const std::string &path) : saved_(log_path), path_(path) {
    log_path = path_.data();
  }
  ~LogTo() { log_path = saved_; }

 private:
  char *saved_;
  std::string path_;
};


TEST(LogStamp, FormatsLocalTimeWithOffset) {
  // 2012-03-05 13:07:09 UTC, seen from two zones.
  const std::time_t t = 1330952829;
  const struct {
    const char *tz;
    const char *stamp;
  } cases[] = {
      {"CET-1", "2012-03-05T14:07:09+0100"},
      {"UTC0", "2012-03-05T13:07:09+0000"},
      {"EST5", "2012-03-05T08:07:09-0500"},
  };
  // A copy is kept because setenv may replace the text that getenv returned.
  const char *saved = std::getenv("TZ");
  const std::string saved_tz = saved ? saved : "";
  for (const auto &c : cases) {
    // tzset makes localtime_r use the new TZ, which it need not read on its own.
    setenv("TZ", c.tz, 1);
    tzset();
    char buf[64];
    EXPECT_EQ(std::strlen(c.stamp), format_log_stamp(t, buf, sizeof buf)) << c.tz;
    EXPECT_STREQ(c.stamp, buf) << c.tz;
  }
  if (saved) setenv("TZ", saved_tz.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(LogStamp, TooSmallBufferGivesEmptyText) {
  // The buffer starts with text so the test shows it is cleared; a stamp of 24 characters and its
  // NUL cannot fit in 10 bytes.
  char buf[10] = "garbage";
  EXPECT_EQ(0u, format_log_stamp(0, buf, sizeof buf));
  EXPECT_STREQ("", buf);
}

TEST(WriteLog, EntryIsStampThenMessageAsGiven) {
  TempDir dir;
  const std::string file = dir / "install.log";
  LogTo log(file);
  write_log("first %d\n", 1);
  write_log("two\nlines\n");
  write_log("%s", "no newline");
  write_log("Exiting with code %d\n", 10);
  const std::string text = TempDir::read(file);
  // Each write_log call must add exactly one stamp and ": " before its text, even right after an
  // entry left without a newline.
  const std::string pattern = std::regex_replace(
      R"(^STAMPfirst 1\nSTAMPtwo\nlines\nSTAMPno newlineSTAMPExiting with code 10\n$)",
      std::regex("STAMP"), R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4}: )");
  EXPECT_TRUE(std::regex_match(text, std::regex(pattern))) << text;
}

TEST(WriteLog, StartLineGivesStampAloneThenEmptyLine) {
  TempDir dir;
  const std::string file = dir / "install.log";
  LogTo log(file);
  // The leading newlines belong to the format, so the stamp stands alone on the first line and an
  // empty line follows.
  write_log("\n\n%s %s Installer started.\n", "Product", "1.0");
  const std::string text = TempDir::read(file);
  const auto first_newline = text.find('\n');
  ASSERT_NE(std::string::npos, first_newline);
  EXPECT_TRUE(std::regex_match(text.substr(0, first_newline), std::regex(R"(\S+: )"))) << text;
  EXPECT_EQ("\n\nProduct 1.0 Installer started.\n", text.substr(first_newline));
}

TEST(WriteLog, AppendsAndNeverTruncates) {
  TempDir dir;
  const std::string file = dir.write("install.log", "earlier run\n");
  LogTo log(file);
  write_log("later\n");
  const std::string text = TempDir::read(file);
  // Position 0 shows the earlier run's text was kept at the start.
  EXPECT_EQ(0u, text.find("earlier run\n"));
  EXPECT_NE(std::string::npos, text.find("later\n"));
}

TEST(WriteLog, FileRemovedDuringRunIsCreatedAgain) {
  TempDir dir;
  const std::string file = dir / "install.log";
  LogTo log(file);
  write_log("one\n");
  // Each entry opens the file anew, so "two" creates a fresh file that no longer holds "one".
  std::filesystem::remove(file);
  write_log("two\n");
  const std::string text = TempDir::read(file);
  EXPECT_EQ(std::string::npos, text.find("one"));
  EXPECT_NE(std::string::npos, text.find("two\n"));
}

// Sets the run's mode for one scope: unattended or not, text UI up or not.
class RunMode {
 public:
  // The initializers save the globals before the body changes them.
  RunMode(int unattended_run, int text_ui) : unattended_(unattended), innewt_(innewt) {
    unattended = unattended_run;
    innewt = text_ui;
    reset_log_failure_notice();
  }
  ~RunMode() {
    unattended = unattended_;
    innewt = innewt_;
    reset_log_failure_notice();
  }

 private:
  int unattended_;
  int innewt_;
};

TEST(WriteLog, DropsEntriesWithoutPath) {
  RunMode mode(1, 0);
  char *saved = log_path;
  log_path = nullptr;
  testing::internal::CaptureStderr();
  write_log("dropped\n");  // must neither crash nor write anywhere
  log_path = saved;
  EXPECT_EQ("", testing::internal::GetCapturedStderr());  // no log wanted: nothing to say
  EXPECT_EQ("", log_failure_notice());
}

// A log that cannot be written: its entries are lost, the run is not, and
// the next entry is tried again.  The first failure is said once on
// standard error, naming the log and the reason.
TEST(WriteLog, UnwritableLogIsSaidOnceAndTheRunGoesOn) {
  TempDir dir;
  const std::string long_text(8192, 'x');
  const struct {
    const char *name;
    std::string path;
    const char *reason;
  } cases[] = {
      {"missing directory", dir / "no-such-dir/install.log", "No such file or directory"},
      {"full device", "/dev/full", "No space left on device"},
      {"a directory", dir.path(), "Is a directory"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Unattended and outside the text UI is the only mode in which the first failure is said at
    // once.
    RunMode mode(1, 0);
    LogTo log(c.path);
    testing::internal::CaptureStderr();
    // Three failing entries, yet the notice appears once: only the first failure composes it.
    for (int i = 0; i < 3; ++i) write_log("entry %d: %s\n", i, long_text.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string notice =
        "Warning: could not write to the log " + c.path + ": " + c.reason +
        ". The log of this run is incomplete.";
    EXPECT_EQ(notice + "\n", said);
    EXPECT_EQ(notice, log_failure_notice());
    testing::internal::CaptureStderr();
    // The notice is marked said, so this call prints nothing.
    say_log_failure_notice();  // said already
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
  }
  // Opening for append creates no missing directory.
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-dir"));
}

// While the screens are up, or in an interactive run before they come,
// nothing is written to standard error: the notice waits for the end.
TEST(WriteLog, NoticeWaitsForTheEndOfAnInteractiveRun) {
  TempDir dir;
  const struct {
    const char *name;
    int unattended;
    int innewt;
  } cases[] = {{"screens up", 0, 1}, {"screens to come", 0, 0}, {"unattended, screens up", 1, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RunMode mode(c.unattended, c.innewt);
    LogTo log(dir / "missing/install.log");
    testing::internal::CaptureStderr();
    write_log("one\n");
    write_log("two\n");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_NE("", log_failure_notice());
    testing::internal::CaptureStderr();
    // The first call prints the pending notice and marks it said; the second finds nothing
    // pending.
    say_log_failure_notice();
    say_log_failure_notice();
    EXPECT_EQ(log_failure_notice() + "\n", testing::internal::GetCapturedStderr());
  }
}

// Before a runner's exit entry, text without a final newline gets one.
TEST(EndOpenLogLine, AddsTheMissingNewlineOnly) {
  const struct {
    const char *name;
    const char *before;  // nullptr: no file
    const char *after;
  } cases[] = {
      {"open line", "stamp: output", "stamp: output\n"},
      {"ended line", "stamp: output\n", "stamp: output\n"},
      {"empty file", "", ""},
      {"no file", nullptr, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir / "install.log";
    // In the "no file" case nothing is written, and the check below shows that end_open_log_line
    // did not create the file.
    if (c.before != nullptr) dir.write("install.log", c.before);
    LogTo log(file);
    end_open_log_line();
    EXPECT_EQ(c.after != nullptr, std::filesystem::exists(file));
    if (c.after != nullptr) {
      EXPECT_EQ(c.after, TempDir::read(file));
    }
  }
}

}  // namespace
