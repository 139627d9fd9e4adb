#include "misc_signals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "misc_log.h"
#include "test_tempdir.h"

namespace {
// Sets TZ for one scope.
struct TimeZone {
  explicit TimeZone(const char *zone) {
    const char *old = std::getenv("TZ");
    had = old != nullptr;
    if (had) saved = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (had)
      setenv("TZ", saved.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  bool had = false;
  std::string saved;
};
}  // namespace

// The handler's stamp must read exactly like the log's own, which the C
// library formats: compare both across zones, both signs of the offset,
// leap days, year ends and times before 1970.
TEST(SignalLogStamp, MatchesTheLogStampInEveryZone) {
  const char *zones[] = {"UTC0", "Europe/Berlin", "America/St_Johns", "Asia/Kolkata",
                         "Pacific/Kiritimati", "America/Los_Angeles"};
  const std::time_t times[] = {0,          951782400 /* 2000-02-29 */, 1330956429,
                               1704067199 /* 2023-12-31T23:59:59Z */, -86401,
                               4102444800 /* 2100-01-01 */, 1798761600};
  for (const char *zone : zones) {
    TimeZone tz(zone);
    for (const std::time_t t : times) {
      SCOPED_TRACE(std::string(zone) + " " + std::to_string(t));
      struct tm local {};
      ASSERT_NE(nullptr, localtime_r(&t, &local));
      char expected[64], actual[64];
      ASSERT_NE(0u, format_log_stamp(t, expected, sizeof expected));
      EXPECT_EQ(std::strlen(expected),
                format_stamp_at_offset(t, local.tm_gmtoff, actual, sizeof actual));
      EXPECT_STREQ(expected, actual);
    }
  }
}

TEST(SignalLogStamp, TooSmallBufferHoldsAnEmptyText) {
  char buffer[24];
  buffer[0] = 'x';
  EXPECT_EQ(0u, format_stamp_at_offset(0, 0, buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
  EXPECT_EQ(0u, format_stamp_at_offset(0, 0, buffer, 0));
}

namespace {
std::vector<pid_t> children_of(const std::string &proc, pid_t self) {
  pid_t found[8];
  const std::size_t n = list_children(proc.c_str(), self, found, std::size(found));
  std::vector<pid_t> pids(found, found + n);
  std::sort(pids.begin(), pids.end());
  return pids;
}
}  // namespace

// The children of process 100: from its threads' children files where the
// kernel has them, else from the parent field of every stat file.
TEST(ListChildren, FromChildrenFilesOrFromEveryStatFile) {
  TempDir with_files;
  with_files.write("100/task/100/children", "201 202 ");
  with_files.write("100/task/105/children", "203 ");
  with_files.write("100/task/106/children", "");
  EXPECT_EQ((std::vector<pid_t>{201, 202, 203}), children_of(with_files.path(), 100));

  TempDir without_files;
  without_files.mkdir("100/task/100");
  const struct {
    const char *pid;
    const char *stat;
  } stats[] = {
      {"100", "100 (install) S 1 100 100 0"},
      {"301", "301 (sleep) S 100 301 301 0"},
      {"302", "302 (a) b) (c) Z 100 7 7 0"},  // a name with ") (" in it, a zombie
      {"303", "303 (sh) S 1000 303 303 0"},
      {"304", "304 (x) S 100"},
      {"305", "305 (cut"},  // cut short: no parent field
  };
  for (const auto &s : stats) without_files.write(std::string(s.pid) + "/stat", s.stat);
  without_files.write("uptime", "1 1\n");
  EXPECT_EQ((std::vector<pid_t>{301, 302, 304}), children_of(without_files.path(), 100));

  // No more than the room given; nothing at all without /proc.
  with_files.write("100/task/100/children", "1 2 3 4 5 6 7 8 9 10 ");
  EXPECT_EQ(8u, children_of(with_files.path(), 100).size());
  EXPECT_EQ(std::vector<pid_t>{}, children_of(with_files / "none", 100));
}

// The real children of this process, as the handler finds them.
TEST(ListChildren, FindsARealChild) {
  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(child, 0);
  const std::vector<pid_t> found = children_of("/proc", getpid());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_NE(found.end(), std::find(found.begin(), found.end(), child));
}

// State files tracked when a stop signal arrives are removed before the
// process ends; one forgotten before stays.  The handler ends the process,
// so each case runs in a child.
TEST(StopSignal, RemovesTheTrackedStateFile) {
  const struct {
    const char *name;
    bool forget;
    bool exists_after;
  } cases[] = {{"tracked", false, false}, {"forgotten", true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string state = dir.write("run.state", "step 3\n");
    const std::string other = dir.write("other.state", "levels\n");
    const pid_t child = fork();
    if (child == 0) {
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, STDERR_FILENO);  // the handler's line on standard error
      install_signal_handlers();
      track_state_file(state.c_str());
      track_state_file(other.c_str());
      if (c.forget) forget_state_file(state.c_str());
      raise(SIGTERM);
      _exit(0);  // not reached
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(143, WEXITSTATUS(status));
    EXPECT_EQ(c.exists_after, std::filesystem::exists(state));
    EXPECT_FALSE(std::filesystem::exists(other));
  }
}
