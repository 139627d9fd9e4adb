// misc_command.h - what both command runners share: the shell pipe they read
// a command's output from, and how they decode and log the command's end.
#ifndef CVN_MISC_COMMAND_H
#define CVN_MISC_COMMAND_H

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

/// When the runners stop reading the output of a command that has ended
/// while processes it left behind (`daemon &`, a service started by a
/// package's script) still hold its output open.  End-of-file would come
/// only when the last of them ends, perhaps never.
///
/// While the command runs, the runner looks every kCheckEvery whether it has
/// ended.  Once it has, what it wrote before ending is already in the pipe
/// and is read at once; the runner reads on while output keeps coming and
/// stops after kQuiet without output, or kLongest after the command's end
/// however much comes.  Time points are passed in, so that the decision can
/// be tested without a clock.
class OutputDrain {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kCheckEvery{100};
  static constexpr std::chrono::milliseconds kQuiet{500};
  static constexpr std::chrono::milliseconds kLongest{5000};

  /// The command was found ended at `now`.
  void command_ended(Clock::time_point now);
  /// Output came at `now`.
  void output_came(Clock::time_point now);
  /// Whether the command has ended.
  bool ended() const { return ended_; }
  /// Whether the runner stops reading at `now`: the command has ended and
  /// the output stayed quiet for kQuiet, or kLongest has passed since.
  bool over(Clock::time_point now) const;
  /// How long the runner may wait for output at `now` before it looks
  /// again, in milliseconds, at least 1: until the next check while the
  /// command runs (`next_check`), until over() would turn true after it ended.
  int wait_ms(Clock::time_point now, Clock::time_point next_check) const;

 private:
  bool ended_ = false;
  Clock::time_point ended_at_{};
  Clock::time_point last_output_{};
};

/// A process that holds a pipe open: its id and command line.
struct PipeHolder {
  pid_t pid;
  std::string command;  ///< the arguments joined by blanks; "[name]" when it has none
  bool operator==(const PipeHolder &other) const {
    return pid == other.pid && command == other.command;
  }
};

/// The processes under `proc` (normally "/proc") other than `self` that hold
/// a descriptor of the pipe `inode`, by ascending id.  Processes that end or
/// cannot be read during the scan are passed over.
std::vector<PipeHolder> find_pipe_holders(const std::string &proc, ino_t inode, pid_t self);

/// A command started through the shell (/bin/sh -c) with its standard
/// output readable, like popen(cmd, "r"), and in addition:
///  - the command leads a process group of its own, which a stop signal of
///    the installer reaches as a whole (see misc_signals.h);
///  - when the installer dies, even by SIGKILL, the command's process group
///    gets SIGTERM and its output stays readable, so that it can clean up:
///    a watcher, a small shell process of its own process group started
///    beside the command (once install_signal_handlers has asked for it),
///    holds a copy of the output's read end and waits on a socket from the
///    installer; when that socket closes without a "done", it signals the
///    group and reads the output to its end.  The shell itself also gets
///    SIGTERM then (PR_SET_PDEATHSIG), but /bin/sh runs a script as a child
///    of its own, which that signal never reaches;
///  - while the text UI runs, the command reads nothing from the terminal
///    (standard input is /dev/null) and its error output goes to the log, so
///    that nothing it prints lands on the screen;
///  - reading ends when the command has ended and processes it left behind
///    keep the output open (see OutputDrain); those processes are not
///    signalled, and holders() names them.
/// The command is waited for exactly once, while reading or by close().
class CommandPipe {
 public:
  explicit CommandPipe(const char *cmd);
  ~CommandPipe() { close(); }
  CommandPipe(const CommandPipe &) = delete;
  CommandPipe &operator=(const CommandPipe &) = delete;

  /// Whether the command was started.
  bool started() const { return fd_ >= 0; }
  /// Reads up to `size` bytes of the output: the count, 0 at the end of the
  /// output, -1 on a read error.  Interrupted calls are repeated.
  ssize_t read(char *data, std::size_t size);
  /// True when reading ended because the command had ended while others
  /// still held its output open.
  bool left_open() const { return left_open_; }
  /// The processes other than the installer that hold the output open.
  std::vector<PipeHolder> holders() const;
  /// Closes the output and waits for the command unless that was done: its
  /// wait status, or -1 when it was not started or waiting failed.
  int close();

 private:
  /// Collects the command's status if it has ended, without waiting.
  void check_ended(OutputDrain::Clock::time_point now);

  int fd_ = -1;
  pid_t pid_ = -1;
  pid_t watcher_pid_ = -1;
  int watcher_fd_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  bool left_open_ = false;
  OutputDrain drain_;
  OutputDrain::Clock::time_point next_check_{};
};

/// Runs `cmd` through the shell like system(3), with the same process group,
/// terminal and error-output rules as CommandPipe; the command's standard
/// output also goes to the log while the text UI runs.  Returns the wait
/// status, or -1 when the command could not be started or waited for.
int run_shell_command(const char *cmd);

/// How a finished command ended, decoded from its wait status.
struct CommandEnd {
  bool exited;  ///< true: it exited normally with `code`
  int code;     ///< the exit code 0..255 when `exited`
  int signal;   ///< the signal that ended it, 0 when none did
};

/// Decodes a wait status as pclose returns it.
CommandEnd decode_wait_status(int status);

/// Which runner reports the end, so that its own exit entry is logged.
enum class Runner { kCommand, kProgress };

/// Ends the command's part of the log: a last line of output that lacks its
/// newline gets one, and the processes that kept the output open are named.
/// Then waits for the command: its wait status, or -1 when waiting failed
/// (logged as "error in pclose").
int wait_command(CommandPipe &pipe, const char *cmd);

/// Logs how the command ended, with the exit entry of `runner`.  Returns the
/// exit code 0..255, or -1 when the command did not exit normally (a signal
/// ended it).
int report_command_end(const char *cmd, int status, Runner runner);

#endif  // CVN_MISC_COMMAND_H
