// misc_command.h - what both command runners share: the shell pipe they read
// a command's output from, and how they decode and log the command's end.
#ifndef CVN_MISC_COMMAND_H
#define CVN_MISC_COMMAND_H

#include <sys/types.h>

#include <cstdio>
#include <memory>

/// A command started through the shell (/bin/sh -c) with its standard
/// output readable, like popen(cmd, "r"), and in addition:
///  - the command leads a process group of its own, which a stop signal of
///    the installer reaches as a whole (see misc_signals.h);
///  - while the text UI runs, the command reads nothing from the terminal
///    (standard input is /dev/null) and its error output goes to the log, so
///    that nothing it prints lands on the screen.
/// The command is waited for exactly once, by close() or on destruction.
/// The stream reads through a buffer as large as a pipe's default capacity:
/// a backend's output is read with far fewer system calls than through the
/// default buffer of one page.
class CommandPipe {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  explicit CommandPipe(const char *cmd);
  ~CommandPipe() { close(); }
  CommandPipe(const CommandPipe &) = delete;
  CommandPipe &operator=(const CommandPipe &) = delete;

  /// The output stream; nullptr when the command could not be started.
  FILE *get() const { return file_; }
  /// Closes the stream and waits for the command: its wait status, or -1
  /// when it was not started or waiting failed.
  int close();

 private:
  FILE *file_ = nullptr;
  pid_t pid_ = -1;
  std::unique_ptr<char[]> buffer_;  // released after the stream is closed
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

/// Waits for the command of `pipe`: its wait status, or -1 when waiting
/// failed (logged as "error in pclose").
int wait_command(CommandPipe &pipe, const char *cmd);

/// Logs how the command ended, with the exit entry of `runner`.  Returns the
/// exit code 0..255, or -1 when the command did not exit normally (a signal
/// ended it).
int report_command_end(const char *cmd, int status, Runner runner);

#endif  // CVN_MISC_COMMAND_H
