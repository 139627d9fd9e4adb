#include "misc_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "misc.h"
#include "test_tempdir.h"

namespace {

// Runs the body with log_path pointing at `path`, restoring it afterwards.
class LogTo {
 public:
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
  const char *saved = std::getenv("TZ");
  const std::string saved_tz = saved ? saved : "";
  for (const auto &c : cases) {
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
  const std::string pattern = std::regex_replace(
      R"(^STAMPfirst 1\nSTAMPtwo\nlines\nSTAMPno newlineSTAMPExiting with code 10\n$)",
      std::regex("STAMP"), R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4}: )");
  EXPECT_TRUE(std::regex_match(text, std::regex(pattern))) << text;
}

TEST(WriteLog, StartLineGivesStampAloneThenEmptyLine) {
  TempDir dir;
  const std::string file = dir / "install.log";
  LogTo log(file);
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
  EXPECT_EQ(0u, text.find("earlier run\n"));
  EXPECT_NE(std::string::npos, text.find("later\n"));
}

TEST(WriteLog, FileRemovedDuringRunIsCreatedAgain) {
  TempDir dir;
  const std::string file = dir / "install.log";
  LogTo log(file);
  write_log("one\n");
  std::filesystem::remove(file);
  write_log("two\n");
  const std::string text = TempDir::read(file);
  EXPECT_EQ(std::string::npos, text.find("one"));
  EXPECT_NE(std::string::npos, text.find("two\n"));
}

TEST(WriteLog, DropsEntriesWithoutPathOrDirectory) {
  TempDir dir;
  char *saved = log_path;
  log_path = nullptr;
  write_log("dropped\n");  // must neither crash nor write anywhere
  log_path = saved;

  const std::string missing = dir / "no-such-dir/install.log";
  LogTo log(missing);
  write_log("dropped too\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-dir"));
}

// A log on a full device: every write fails; the entries are lost, the run
// is not, and the next entry is tried again.
TEST(WriteLog, FullDeviceDropsEntriesAndGoesOn) {
  LogTo log("/dev/full");
  const std::string long_text(8192, 'x');
  for (int i = 0; i < 3; ++i) write_log("entry %d: %s\n", i, long_text.c_str());
  SUCCEED() << "no crash, no hang";
}

}  // namespace
