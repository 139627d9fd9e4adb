// misc_command.h - what both command runners share: the shell pipe they read
// a command's output from, and how they decode and log the command's end.
#ifndef CVN_MISC_COMMAND_H
#define CVN_MISC_COMMAND_H

#include <cstdio>

/// A command started through the shell with its standard output readable;
/// the command is waited for exactly once, by close() or on destruction.
class CommandPipe {
 public:
  explicit CommandPipe(const char *cmd) : file_(popen(cmd, "r")) {}
  ~CommandPipe() {
    if (file_ != nullptr) pclose(file_);
  }
  CommandPipe(const CommandPipe &) = delete;
  CommandPipe &operator=(const CommandPipe &) = delete;

  /// The output stream; nullptr when the command could not be started.
  FILE *get() const { return file_; }
  /// Waits for the command: its wait status, or -1 when waiting failed.
  int close() {
    FILE *file = file_;
    file_ = nullptr;
    return file != nullptr ? pclose(file) : -1;
  }

 private:
  FILE *file_;
};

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
