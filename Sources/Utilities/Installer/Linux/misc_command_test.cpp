#include "misc_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "misc.h"
#include "test_runner_log.h"
#include "test_tempdir.h"

namespace {

using namespace std::chrono_literals;
using Clock = OutputDrain::Clock;

// When the runners stop reading: a timeline of events from the start, and
// at the end the decision and how long the runner may wait.
TEST(OutputDrain, StopsAfterAQuietSpellOrALongestTimeOnceTheCommandEnded) {
  enum Kind { kEnded, kOutput };
  const struct {
    const char *name;
    std::vector<std::pair<Kind, std::chrono::milliseconds>> events;
    std::chrono::milliseconds now;
    bool over;
    int wait_ms;  // with the next check 100 ms after `now`
  } cases[] = {
      {"running, silent for long", {{kOutput, 0ms}}, 60000ms, false, 100},
      {"running, output after output", {{kOutput, 10ms}, {kOutput, 20ms}}, 30ms, false, 100},
      {"just ended", {{kEnded, 1000ms}}, 1000ms, false, 500},
      {"ended, quiet for less than the spell", {{kEnded, 1000ms}}, 1499ms, false, 1},
      {"ended, quiet for the spell", {{kEnded, 1000ms}}, 1500ms, true, 1},
      {"output before the end counts nothing",
       {{kOutput, 900ms}, {kEnded, 1000ms}},
       1200ms,
       false,
       300},
      {"output after the end starts the spell again",
       {{kEnded, 1000ms}, {kOutput, 1400ms}},
       1800ms,
       false,
       100},
      {"output keeps coming: the longest time ends it",
       {{kEnded, 1000ms}, {kOutput, 5800ms}},
       6000ms,
       true,
       1},
      {"output keeps coming: waits no longer than the longest time",
       {{kEnded, 1000ms}, {kOutput, 5700ms}},
       5800ms,
       false,
       200},
      {"a second end changes nothing", {{kEnded, 1000ms}, {kEnded, 1400ms}}, 1500ms, true, 1},
  };
  const Clock::time_point start{};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    OutputDrain drain;
    for (const auto &[kind, at] : c.events) {
      if (kind == kEnded)
        drain.command_ended(start + at);
      else
        drain.output_came(start + at);
    }
    EXPECT_EQ(c.over, drain.over(start + c.now));
    EXPECT_EQ(c.wait_ms, drain.wait_ms(start + c.now, start + c.now + 100ms));
  }
}

// A /proc of a few processes: who holds the pipe of inode 4242.
TEST(PipeHolders, FoundByTheirDescriptorsInProc) {
  TempDir proc;
  struct Process {
    const char *pid;
    std::vector<std::string> fds;  // link targets
    std::string cmdline;           // NUL-separated arguments
    const char *comm;
    const char *flags = nullptr;  // of the pipe's descriptor in fdinfo, when given
  };
  const Process processes[] = {
      {"10", {"/dev/null", "pipe:[4242]"}, std::string("sleep\0" "1000\0", 11), "sleep"},
      {"20", {"pipe:[42420]", "pipe:[424]"}, std::string("cat\0", 4), "cat"},  // other pipes
      {"7", {"socket:[4242]", "pipe:[4242]"}, std::string("daemon\0-f\0", 10), "daemon"},
      {"30", {"pipe:[4242]"}, "", "kworker"},  // no arguments
      {"40", {"pipe:[4242]"}, std::string("self\0", 5), "self"},  // the installer itself
      {"60", {"pipe:[4242]"}, std::string("sh\0", 3), "sh", "0100000"},  // a reader only
      {"70", {"pipe:[4242]"}, std::string("tee\0", 4), "tee", "02000001"},  // a writer
  };
  for (const Process &p : processes) {
    const std::string dir = proc.mkdir(std::string(p.pid) + "/fd");
    for (std::size_t i = 0; i < p.fds.size(); ++i)
      std::filesystem::create_symlink(p.fds[i], dir + "/" + std::to_string(i));
    proc.write(std::string(p.pid) + "/cmdline", p.cmdline);
    proc.write(std::string(p.pid) + "/comm", std::string(p.comm) + "\n");
    if (p.flags != nullptr)
      proc.write(std::string(p.pid) + "/fdinfo/0",
                 std::string("pos:\t0\nflags:\t") + p.flags + "\nmnt_id:\t15\n");
  }
  proc.mkdir("50");  // a process whose descriptors cannot be read
  proc.mkdir("self/fd");  // not a process
  proc.write("uptime", "1\n");

  const std::vector<PipeHolder> expected = {
      {7, "daemon -f"}, {10, "sleep 1000"}, {30, "[kworker]"}, {70, "tee"}};
  EXPECT_EQ(expected, find_pipe_holders(proc.path(), 4242, 40));
  EXPECT_EQ(std::vector<PipeHolder>{}, find_pipe_holders(proc.path() + "/none", 4242, 40));
}

// Runs one of the runners on `cmd`; returns its result.
int run(bool progress_runner, const std::string &cmd, char **output) {
  if (!progress_runner) return execCmd2(cmd.c_str(), output);
  progress_data p{};
  p.num_parts = 1;
  char buffer[256] = {};
  const int result = exec_with_progress(cmd.c_str(), &p, buffer, sizeof buffer - 1);
  *output = strdup(buffer);
  return result;
}

// The pids a command wrote into `file`, one a line.
std::vector<pid_t> pids_in(const std::string &file) {
  std::vector<pid_t> pids;
  std::istringstream in(TempDir::read(file));
  for (long pid; in >> pid;) pids.push_back(static_cast<pid_t>(pid));
  return pids;
}

// A command that leaves a process holding its output: both runners go on
// with the command's own status soon after it ended, keep everything it
// wrote, and name the process in the log, which they leave running.
TEST(LeftOutput, RunnersGoOnWithTheCommandsStatusAndNameTheHolder) {
  const struct {
    const char *name;
    const char *leftover;  // started in the background, writes its pid to $1
    const char *output;
  } cases[] = {
      {"in the command's group", "sleep 30 & echo $! >> \"$1\"", "before\nafter\n"},
      {"in a session of its own", "setsid sleep 30 & echo $! >> \"$1\"", "before\nafter\n"},
      {"writing once more after the end",
       "sh -c 'echo $$ >> \"$1\"; sleep 0.2; echo late; exec sleep 30' sh \"$1\" &",
       "before\nafter\nlate\n"},
  };
  for (const bool progress_runner : {false, true}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (progress_runner ? ", progress runner" : ""));
      TestLog log;
      const std::string pids = log.dir() / "pids";
      const std::string cmd =
          "set -- '" + pids + "'; echo before\n" + c.leftover + "\necho after; exit 4";
      char *output = nullptr;
      const auto started = std::chrono::steady_clock::now();
      const int result = run(progress_runner, cmd, &output);
      const auto took = std::chrono::steady_clock::now() - started;
      const std::vector<pid_t> left = pids_in(pids);
      ASSERT_EQ(1u, left.size());
      const bool still_running = kill(left[0], 0) == 0;
      kill(left[0], SIGKILL);

      EXPECT_EQ(4, result);
      EXPECT_LT(took, 3s);
      EXPECT_STREQ(c.output, output);
      std::free(output);
      EXPECT_TRUE(still_running);
      const std::string text = log.text();
      EXPECT_NE(std::string::npos,
                text.find("command " + cmd + " has ended; not waiting for process " +
                          std::to_string(left[0]) + ", which still holds its output open: "))
          << text;
      EXPECT_NE(std::string::npos, text.find("sleep 30\n")) << text;
      const std::string exit_entry =
          progress_runner ? "exec_with_progress: " + cmd + " 4\n" : "execCmd: " + cmd + " [4]\n";
      EXPECT_EQ(exit_entry, log.entries().back());
    }
  }
}

// A command whose whole family ends is read to its end as before, however
// long the family takes: the drain applies only to what outlives the command.
TEST(LeftOutput, ABackgroundJobTheCommandWaitsForIsReadToTheEnd) {
  TestLog log;
  char *output = nullptr;
  EXPECT_EQ(0, execCmd2("(sleep 0.8; echo job) & echo first; wait", &output));
  EXPECT_STREQ("first\njob\n", output);
  std::free(output);
  EXPECT_EQ(std::string::npos, log.text().find("not waiting")) << log.text();
}

}  // namespace
