/*
 * Drives exec_with_progress, show_progress_data and get_action_name end to end. Each command is a
 * cat of a file written into the test log's directory, so its output is exact. WindowRecorder
 * swaps the window calls for lambdas that append readable events. The tests compare those events,
 * the record's final progress and message, the log entries and any capture buffer with what the
 * output implies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instnewt.h"
#include "misc.h"
#include "misc_progress_window.h"
#include "test_runner_log.h"

namespace {

using Events = std::vector<std::string>;

// Records the window calls of the runner in place of the real window, with
// the text UI on and a placeholder handle, as in an interactive run.
class WindowRecorder {
 public:
  // The previous calls and innewt are saved here and restored by the destructor, so one case's
  // replacement cannot leak into later tests. events is static because captureless lambdas stored
  // as function pointers cannot hold state.
  WindowRecorder() : saved_calls_(progress_window_calls), saved_innewt_(innewt) {
    events.clear();
    // The three entries fill start, update and stop in that order. An opening is recorded with its
    // full value and title, and an update as the bare amount.
    progress_window_calls = {
        [](long long full, const char *title) {
          events.push_back("open " + std::to_string(full) + " " + title);
        },
        [](long long amount) { events.push_back(std::to_string(amount)); },
        [] { events.push_back("close"); },
    };
    innewt = 1;
  }
  ~WindowRecorder() {
    progress_window_calls = saved_calls_;
    innewt = saved_innewt_;
  }

  static Events events;

 private:
  ProgressWindowCalls saved_calls_;
  int saved_innewt_;
};
Events WindowRecorder::events;

int placeholder;  // stands for the handle of winSimpleProgress

// The record as the driver fills it before a run.
progress_data record_for(int num_parts, int part, installAction act = ACTION_INSTALL) {
  // Value-initialised, so progress, message and the other fields start at zero. data points at the
  // placeholder so that the runner sees a window handle.
  progress_data p{};
  p.num_parts = num_parts;
  p.part = part;
  p.action = act;
  p.data = &placeholder;
  return p;
}

// A command that prints `output` exactly, then ends with `tail`.
std::string printing(const TempDir &dir, const std::string &output, const std::string &tail = "") {
  // The counter gives every call its own file name, so several commands in one log directory never
  // overwrite each other's output.
  static int counter = 0;
  const std::string file = dir.write("out" + std::to_string(counter++), output);
  return "cat '" + file + "'" + tail;
}

TEST(ExecWithProgress, SingleRunMovesTheBarLineByLine) {
  const struct {
    const char *name;
    std::string output;
    Events events;
    int progress;
    const char *message;
  } cases[] = {
      {"rising",
       "[ 10%] Preparing\n[ 50%] Installing\nnoise\n[100%] Done\n",
       {"open 100 installing", "10", "50", "100", "close"},
       100,
       "Done "},
      {"no progress lines", "just text\n", {"open 100 installing", "close"}, 0, ""},
      {"blank before the bracket",
       " [ 42%] not progress\n",
       {"open 100 installing", "close"},
       0,
       ""},
      {"octal and hexadecimal",
       "[010%] eight\n[0x1f] one\n",
       {"open 100 installing", "8", "1", "close"},
       1,
       "one "},
      {"out of range passed on",
       "[150%] high\n[-5 %] low\n",
       {"open 100 installing", "150", "-5", "close"},
       -5,
       "low "},
      {"short line, last without newline",
       "[ 7%\n[ 42%] end",
       {"open 100 installing", "7", "42", "close"},
       42,
       "end"},
  };
  // Each case gets a fresh log and recorder. An expected message ends in a blank where its line
  // had a newline. "[0x1f]" yields 1 because only "0x1" lies within bytes 1 to 3.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TestLog log;
    WindowRecorder window;
    progress_data p = record_for(1, 0);
    const std::string cmd = printing(log.dir(), c.output);
    EXPECT_EQ(0, exec_with_progress(cmd.c_str(), &p, nullptr, 0));
    EXPECT_EQ(c.events, WindowRecorder::events);
    EXPECT_EQ(c.progress, p.progress);
    EXPECT_STREQ(c.message, p.message);
    // Progress lines and other output stay out of the log.
    EXPECT_EQ(Events{"exec_with_progress: " + cmd + " 0\n"}, log.entries());
  }
}

TEST(ExecWithProgress, UpgradeMovesOneBarAcrossBothRuns) {
  TestLog log;
  WindowRecorder window;
  // Only the first run opens the window and only the last one closes it. With two parts, 37% of
  // run 0 maps to 18 and 37% of run 1 maps to 68.
  progress_data p = record_for(2, 0, ACTION_UPGRADE);
  const std::string cmd = printing(log.dir(), "[  0%] a\n[ 37%] b\n[100%] c\n");
  EXPECT_EQ(0, exec_with_progress(cmd.c_str(), &p, nullptr, 0));
  EXPECT_EQ((Events{"open 100 upgrading", "0", "18", "50"}), WindowRecorder::events);
  EXPECT_EQ(50, p.progress);

  WindowRecorder::events.clear();
  // These are the driver's steps between runs: advance part and reset progress while the window
  // stays open.
  p.part = 1;
  p.progress = 0;
  EXPECT_EQ(0, exec_with_progress(cmd.c_str(), &p, nullptr, 0));
  EXPECT_EQ((Events{"50", "68", "100", "close"}), WindowRecorder::events);
  EXPECT_EQ(100, p.progress);
}

TEST(ExecWithProgress, LongLineComesInPiecesOf4095Bytes) {
  TestLog log;
  WindowRecorder window;
  progress_data p = record_for(1, 0);
  // The second piece begins with "[" and so is a progress line of its own.
  const std::string first = "[ 10%] " + std::string(4088, 'a');
  const std::string output = first + "[ 20%] rest\n";
  const std::string cmd = printing(log.dir(), output);
  EXPECT_EQ(0, exec_with_progress(cmd.c_str(), &p, nullptr, 0));
  EXPECT_EQ((Events{"open 100 installing", "10", "20", "close"}), WindowRecorder::events);
  EXPECT_STREQ("rest ", p.message);

  // A piece that does not begin with "[" is ignored; the message of the first
  // piece is the rest of its 4095 bytes.
  WindowRecorder::events.clear();
  const std::string cmd2 = printing(log.dir(), first + "tail\n");
  EXPECT_EQ(0, exec_with_progress(cmd2.c_str(), &p, nullptr, 0));
  EXPECT_EQ((Events{"open 100 installing", "10", "close"}), WindowRecorder::events);
  // The first piece holds no newline, so its message carries no trailing blank, unlike "rest ".
  EXPECT_EQ(std::string(4088, 'a'), p.message);
}

TEST(ExecWithProgress, FailedRunsReportAndStillCloseTheWindow) {
  const struct {
    const char *tail;
    int result;
    const char *entry;  // printf format taking the command
  } cases[] = {
      {"; exit 3", 3, "exec_with_progress: %s 3\n"},
      {"; kill -9 $$", -1, "command %s got signal 9\n"},
      {"; no-such-command-cvn 2>/dev/null", 127, "exec_with_progress: %s 127\n"},
  };
  // A death by signal returns -1 and logs its own entry, unlike a non-zero exit. 127 is the
  // shell's status for a command that is not found.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tail);
    TestLog log;
    WindowRecorder window;
    progress_data p = record_for(1, 0);
    const std::string cmd = printing(log.dir(), "[ 30%] x\n", c.tail);
    EXPECT_EQ(c.result, exec_with_progress(cmd.c_str(), &p, nullptr, 0));
    EXPECT_EQ((Events{"open 100 installing", "30", "close"}), WindowRecorder::events);
    char entry[512];
    std::snprintf(entry, sizeof entry, c.entry, cmd.c_str());
    EXPECT_EQ(Events{entry}, log.entries());
  }
}

TEST(ExecWithProgress, WithoutWindowTheRecordIsStillKept) {
  const struct {
    const char *name;
    int innewt;
    bool with_handle;
  } cases[] = {
      {"unattended", 0, false},
      {"text UI but no placeholder", 1, false},
      {"unattended with a stray handle", 0, true},
  };
  // Each case lacks the text UI, the handle or both. No window call is expected, yet progress and
  // message are still updated from the output.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TestLog log;
    WindowRecorder window;
    innewt = c.innewt;
    progress_data p = record_for(1, 0);
    if (!c.with_handle) p.data = nullptr;
    const std::string cmd = printing(log.dir(), "[ 10%] one\n[ 60%] two\n");
    // Standard output is captured to show that a run without a window prints nothing of the
    // command's output either.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, exec_with_progress(cmd.c_str(), &p, nullptr, 0));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(Events{}, WindowRecorder::events);
    EXPECT_EQ(60, p.progress);
    EXPECT_STREQ("two ", p.message);
  }
}

TEST(ExecWithProgress, CapturesTheRawOutput) {
  TestLog log;
  WindowRecorder window;
  progress_data p = record_for(1, 0);
  const struct {
    const char *name;
    std::string output;
    int size;
    std::string expected;  // the buffer of `size` bytes plus a guard byte
  } cases[] = {
      {"cut", "abc\ndefghij\n", 10, "abc\ndefghi#"},
      {"short output", "[ 5%] x\n", 12, std::string("[ 5%] x\n") + std::string(4, '\0') + "#"},
      {"no output", "", 4, "#####"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // One '#' guard byte after the size shows that the copy stops at the buffer's end. With no
    // output the whole buffer, guard included, stays untouched.
    std::string buffer(static_cast<std::size_t>(c.size) + 1, '#');
    const std::string cmd = printing(log.dir(), c.output);
    EXPECT_EQ(0, exec_with_progress(cmd.c_str(), &p, buffer.data(), c.size));
    EXPECT_EQ(c.expected, buffer);
  }
}

TEST(ShowProgressData, DispatchesByType) {
  const struct {
    int type;
    Events events;
  } cases[] = {
      {1, {"open 100 removing"}}, {2, {"close"}}, {3, {"42"}}, {0, {}}, {4, {}}, {-1, {}},
  };
  for (const auto &c : cases) {
    WindowRecorder window;
    progress_data p = record_for(1, 0, ACTION_REMOVE_CONFLICT);
    p.progress = 42;
    show_progress_data(c.type, &p);
    EXPECT_EQ(c.events, WindowRecorder::events) << c.type;
  }
  WindowRecorder window;
  show_progress_data(1, nullptr);
  EXPECT_EQ(Events{}, WindowRecorder::events);
}

TEST(ActionName, WordsOfTheActions) {
  const struct {
    int act;
    const char *word;
  } cases[] = {
      {ACTION_INSTALL, "installing"},
      {ACTION_UPGRADE, "upgrading"},
      {ACTION_REMOVE, "removing"},
      {ACTION_REMOVE_CONFLICT, "removing"},
      {ACTION_DOWNLOAD, "downloading"},
      {0, "unknown"},
      {6, "unknown"},
  };
  // Both removal actions share "removing", and the values 0 and 6 give "unknown".
  for (const auto &c : cases)
    EXPECT_STREQ(c.word, get_action_name(static_cast<installAction>(c.act))) << c.act;
}

}  // namespace
