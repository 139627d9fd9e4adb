// The end of a command run by either runner: the one place where a child's
// wait status is decoded and logged.
#include "misc_command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "install.h"
#include "misc.h"
#include "misc_signals.h"

namespace {

enum class Output { kPipe, kInherit };

// What a new child does before the shell starts: only async-signal-safe
// calls, as after any fork in a process that may have threads.
[[noreturn]] void exec_shell(const char *cmd, int pipe_write, Output output, bool quiet,
                             const sigset_t &mask) {
  setpgid(0, 0);
  reset_stop_signals_in_child(mask);
  if (pipe_write >= 0 && pipe_write != STDOUT_FILENO) {
    dup2(pipe_write, STDOUT_FILENO);
    ::close(pipe_write);
  }
  if (quiet) {
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      if (null_fd != STDIN_FILENO) ::close(null_fd);
    }
    int log_fd = log_path != nullptr ? open(log_path, O_WRONLY | O_APPEND | O_CREAT, 0666) : -1;
    if (log_fd < 0) log_fd = open("/dev/null", O_WRONLY);
    if (log_fd >= 0) {
      dup2(log_fd, STDERR_FILENO);
      if (output == Output::kInherit) dup2(log_fd, STDOUT_FILENO);
      if (log_fd != STDERR_FILENO && log_fd != STDOUT_FILENO) ::close(log_fd);
    }
  }
  execl("/bin/sh", "sh", "-c", cmd, static_cast<char *>(nullptr));
  _exit(127);
}

// Starts the shell for `cmd`; the child's pid, or -1.  The stop signals wait
// until the child is recorded, so that none of them finds a command running
// that it does not know of.
pid_t start_shell(const char *cmd, int pipe_write, Output output) {
  const bool quiet = innewt != 0;
  BlockedStopSignals blocked;
  const pid_t pid = fork();
  if (pid == 0) exec_shell(cmd, pipe_write, output, quiet, blocked.previous());
  if (pid > 0) {
    setpgid(pid, pid);  // also here: the group exists whichever side runs first
    track_command(pid);
  }
  return pid;
}

// The child's wait status, or -1.
int wait_shell(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  track_command(0);
  return r == pid ? status : -1;
}

}  // namespace

CommandPipe::CommandPipe(const char *cmd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = start_shell(cmd, fds[1], Output::kPipe);
  ::close(fds[1]);
  if (pid_ < 0) {
    ::close(fds[0]);
    return;
  }
  file_ = fdopen(fds[0], "r");
  if (file_ == nullptr) {
    ::close(fds[0]);
    return;
  }
  buffer_ = std::make_unique<char[]>(kBufferSize);
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

int CommandPipe::close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (pid_ < 0) return -1;
  const pid_t pid = pid_;
  pid_ = -1;
  return wait_shell(pid);
}

int run_shell_command(const char *cmd) {
  const pid_t pid = start_shell(cmd, -1, Output::kInherit);
  return pid < 0 ? -1 : wait_shell(pid);
}

CommandEnd decode_wait_status(int status) {
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status), 0};
  if (WIFSIGNALED(status)) return {false, -1, WTERMSIG(status)};
  return {false, -1, 0};
}

int wait_command(CommandPipe &pipe, const char *cmd) {
  const int status = pipe.close();
  if (status < 0) write_log("error in pclose(%s)\n", cmd);
  return status;
}

int report_command_end(const char *cmd, int status, Runner runner) {
  const CommandEnd end = decode_wait_status(status);
  if (end.exited) {
    if (runner == Runner::kCommand)
      write_log("execCmd: %s [%d]\n", cmd, end.code);
    else
      write_log("exec_with_progress: %s %d\n", cmd, end.code);
    return end.code;
  }
  // pclose waits until the child has ended, so a status that is neither an
  // exit nor a signal does not occur; it would count as a failure.
  if (end.signal != 0) write_log("command %s got signal %d\n", cmd, end.signal);
  return -1;
}
