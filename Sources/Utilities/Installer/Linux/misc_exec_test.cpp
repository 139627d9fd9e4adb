#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "instnewt.h"
#include "misc.h"
#include "misc_command.h"
#include "test_runner_log.h"

namespace {

using Entries = std::vector<std::string>;

// A caller's output pointer that frees its block at the end of the test.
struct Output {
  char *text = nullptr;
  ~Output() { std::free(text); }
};

char *heap_text(const char *text) {
  char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}

TEST(ExecCmd, ResultOutputAndLogByHowTheCommandEnds) {
  const struct {
    const char *cmd;
    int result;
    const char *output;  // nullptr: the caller's pointer stays as it was
    Entries log;
  } cases[] = {
      {"true", 0, nullptr, {"execCmd: true [0]\n"}},
      // The log entry of an output without a final newline ends with one.
      {"printf 'two\\nlines'",
       0,
       "two\nlines",
       {"two\nlines\n", "execCmd: printf 'two\\nlines' [0]\n"}},
      {"echo partial; exit 124",
       124,
       "partial\n",
       {"partial\n", "execCmd: echo partial; exit 124 [124]\n"}},
      {"kill -15 $$", -1, nullptr, {"command kill -15 $$ got signal 15\n"}},
      {"no-such-command-cvn 2>/dev/null",
       127,
       nullptr,
       {"execCmd: no-such-command-cvn 2>/dev/null [127]\n"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cmd);
    TestLog log;
    Output out;
    out.text = heap_text("earlier");
    EXPECT_EQ(c.result, execCmd2(c.cmd, &out.text));
    EXPECT_STREQ(c.output ? c.output : "earlier", out.text);
    EXPECT_EQ(c.log, log.entries());
  }
}

TEST(ExecCmd, NoOutputLeavesANullPointerNull) {
  TestLog log;
  char *text = nullptr;
  EXPECT_EQ(3, execCmd2("exit 3", &text));
  EXPECT_EQ(nullptr, text);
  EXPECT_EQ(0, execCmd("true"));  // no pointer at all
}

TEST(ExecCmd, LongOutputIsLoggedInBlocksAndCollectedWhole) {
  TestLog log;
  Output out;
  const char *cmd = "yes 0123456789 | head -c 10000";
  ASSERT_EQ(0, execCmd2(cmd, &out.text));
  std::string expected;
  while (expected.size() < 10000) expected += "0123456789\n";
  expected.resize(10000);
  ASSERT_NE(nullptr, out.text);
  EXPECT_EQ(expected, out.text);

  const Entries entries = log.entries();
  ASSERT_EQ(4u, entries.size());
  EXPECT_EQ(expected.substr(0, 4095), entries[0]);
  EXPECT_EQ(expected.substr(4095, 4095), entries[1]);
  EXPECT_EQ(expected.substr(8190) + "\n", entries[2]);  // the output's last line gets its newline
  EXPECT_EQ(std::string("execCmd: ") + cmd + " [0]\n", entries[3]);
}

TEST(ExecCmd, SecondCallReplacesTheFirstOutput) {
  TestLog log;
  Output out;
  ASSERT_EQ(0, execCmd2("yes first | head -c 6000", &out.text));
  ASSERT_EQ(0, execCmd2("printf second", &out.text));
  EXPECT_STREQ("second", out.text);
  ASSERT_EQ(0, execCmd2("true", &out.text));
  EXPECT_STREQ("second", out.text);  // a silent command keeps the last output
}

// What a stand-in indicator saw of the record it was started with.
struct Seen {
  std::string message;
  int running_at_start = -1;
  bool saw_stop = false;
};
Seen seen;

void *recording_indicator(void *arg) {
  auto *record = static_cast<progress_func_arg *>(arg);
  seen.message = record->message;
  std::atomic_ref<int> running(record->is_running);
  seen.running_at_start = running.load();
  // The runner lowers the flag once the output has ended and joins only
  // afterwards: a thread that returned before seeing the flag drop would
  // leave the test with saw_stop false.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (running.load() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  seen.saw_stop = running.load() == 0;
  return nullptr;
}

TEST(ExecCmd, IndicatorGetsItsTextAndRunsUntilTheOutputEnds) {
  const std::string long_text(5000, 'w');
  const struct {
    const char *progr_msg;
    std::string shown;
  } cases[] = {
      {nullptr, "Please wait while downloading is in progress"},
      {"Installing packages", "Installing packages"},
      {long_text.c_str(), long_text.substr(0, 4095)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shown.substr(0, 20));
    TestLog log;
    Output out;
    seen = Seen{};
    EXPECT_EQ(
        5, execCmd3("sleep 0.05; echo done; exit 5", &out.text, recording_indicator, c.progr_msg));
    EXPECT_EQ(c.shown, seen.message);
    EXPECT_EQ(1, seen.running_at_start);
    EXPECT_TRUE(seen.saw_stop);
    EXPECT_STREQ("done\n", out.text);
  }
}

TEST(ExecCmd, UnattendedIndicatorDrawsAndPrintsNothing) {
  TestLog log;
  const int saved_innewt = innewt;
  innewt = 0;
  Output out;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int result = execCmd3("printf quiet", &out.text, progress_func, "Working");
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string errors = testing::internal::GetCapturedStderr();
  innewt = saved_innewt;
  EXPECT_EQ(0, result);
  EXPECT_STREQ("quiet", out.text);
  EXPECT_EQ("", printed);  // a frame drawn without the text UI would print its text
  EXPECT_EQ("", errors);
}

TEST(WinStatus, WithoutTextUiPrintsTheTextThenDone) {
  const std::string long_text(2500, 'x');
  const struct {
    const char *format;
    const char *arg;
    std::string printed;
  } cases[] = {
      {"%s", "Checking", "CheckingDone\n"},
      {"%s %s", "Please wait", "Please wait Please waitDone\n"},
      {"%s", long_text.c_str(), long_text + "Done\n"},
  };
  const int saved_innewt = innewt;
  innewt = 0;
  for (const auto &c : cases) {
    testing::internal::CaptureStdout();
    winStatus(50, 5, nullptr, c.format, c.arg, c.arg);
    winStatusStop();
    EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
  }
  innewt = saved_innewt;
}

}  // namespace

namespace {
// Sets innewt for one scope, as if the text UI ran (no screen is drawn by
// the calls these tests make).
struct TextUiFlag {
  explicit TextUiFlag(int value) : saved(innewt) { innewt = value; }
  ~TextUiFlag() { innewt = saved; }
  int saved;
};
}  // namespace

// What a command finds around it: a process group of its own (a stop signal
// reaches all of it), and, while the text UI runs, no terminal to read and
// its error output in the log instead of on the screen.
TEST(CommandChild, ProcessGroupInputAndErrorOutputByMode) {
  const char *probe =
      "pid=$$; pgid=$(cut -d' ' -f5 /proc/$$/stat); [ \"$pid\" = \"$pgid\" ] && echo own-group; "
      "readlink /proc/$$/fd/0; echo from-stderr >&2";
  for (const int text_ui : {0, 1}) {
    SCOPED_TRACE(text_ui);
    TextUiFlag flag(text_ui);
    TestLog log;
    Output out;
    ASSERT_EQ(0, execCmd2(probe, &out.text));
    const std::string output = out.text != nullptr ? out.text : "";
    EXPECT_NE(std::string::npos, output.find("own-group\n")) << output;
    const bool stdin_is_null = output.find("/dev/null\n") != std::string::npos;
    const bool stderr_in_log = log.text().find("from-stderr\n") != std::string::npos;
    if (text_ui) {
      EXPECT_TRUE(stdin_is_null) << output;
      EXPECT_TRUE(stderr_in_log) << log.text();
    } else {
      EXPECT_FALSE(stderr_in_log) << log.text();
    }
  }
}

// The shell file operations' commands: while the text UI runs, neither of
// their output streams reaches the screen.
TEST(CommandChild, ShellCommandOutputGoesToTheLogDuringTheTextUi) {
  TextUiFlag flag(1);
  TestLog log;
  EXPECT_EQ(3 << 8, run_shell_command("echo out; echo err >&2; exit 3"));
  EXPECT_NE(std::string::npos, log.text().find("out\nerr\n")) << log.text();
}
