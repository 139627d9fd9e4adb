// The command runner's two threads: an indicator routine polls the running
// flag and reads the record's text while the runner reads and logs the
// command's output; the runner lowers the flag and joins the routine before
// it returns.  The thread sanitizer build runs these tests to find races
// between the two.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "misc.h"
#include "test_runner_log.h"

namespace {

// What the polling indicator saw.  The indicator thread writes it; the test
// reads it after execCmd3 returned, which the join orders after the writes.
struct Polled {
  int frames = 0;
  std::string message;  // the text as read on the last frame
  std::atomic<bool> finished{false};
};
Polled polled;

// Polls as progress_func does: each frame reads the record's text, waits a
// little and looks at the flag again, until the flag drops.
void *polling_indicator(void *arg) {
  auto *record = static_cast<progress_func_arg *>(arg);
  std::atomic_ref<int> running(record->is_running);
  do {
    polled.message = record->message;
    ++polled.frames;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  } while (running.load() != 0);
  polled.finished.store(true);
  return nullptr;
}

void reset_polled() {
  polled.frames = 0;
  polled.message.clear();
  polled.finished.store(false);
}

struct Output {
  char *text = nullptr;
  ~Output() { std::free(text); }
};

TEST(IndicatorThread, HasEndedWhenTheRunnerReturns) {
  const struct {
    const char *what;
    const char *cmd;
    int result;
    std::size_t output_size;
  } cases[] = {
      {"output ends before the indicator may have started", "true", 0, 0},
      {"the indicator polls while the command runs", "sleep 0.1; echo done", 0, 5},
      {"the runner reads and logs while the indicator polls", "yes line | head -c 300000", 0,
       300000},
      {"a failing command", "echo out; exit 3", 3, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TestLog log;
    Output out;
    reset_polled();
    EXPECT_EQ(c.result, execCmd3(c.cmd, &out.text, polling_indicator, "Working"));
    EXPECT_TRUE(polled.finished.load());  // joined, not still polling a dead record
    EXPECT_GE(polled.frames, 1);
    EXPECT_EQ("Working", polled.message);
    EXPECT_EQ(c.output_size, out.text != nullptr ? std::strlen(out.text) : 0u);
  }
}

TEST(IndicatorThread, EveryRunOfManyJoinsItsOwnIndicator) {
  TestLog log;
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE(run);
    reset_polled();
    ASSERT_EQ(0, execCmd3("true", nullptr, polling_indicator, nullptr));
    ASSERT_TRUE(polled.finished.load());
    ASSERT_EQ("Please wait while downloading is in progress", polled.message);
  }
}

}  // namespace
