// The start, the output and the end of a command run by either runner: the
// one place where a child's wait status is decoded and logged.
#include "misc_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "install.h"
#include "misc.h"
#include "misc_log.h"
#include "misc_signals.h"

// ---- When to stop reading ---------------------------------------------------

void OutputDrain::command_ended(Clock::time_point now) {
  if (ended_) return;
  ended_ = true;
  ended_at_ = now;
  last_output_ = now;
}

void OutputDrain::output_came(Clock::time_point now) {
  if (ended_) last_output_ = now;
}

bool OutputDrain::over(Clock::time_point now) const {
  return ended_ && (now - last_output_ >= kQuiet || now - ended_at_ >= kLongest);
}

int OutputDrain::wait_ms(Clock::time_point now, Clock::time_point next_check) const {
  const Clock::time_point until =
      ended_ ? std::min(last_output_ + kQuiet, ended_at_ + kLongest) : next_check;
  if (until <= now) return 1;
  // Rounded up: a wait that ends a little early would only look again.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
  return static_cast<int>(std::max<long long>(1, ms));
}

// ---- Who holds a pipe -------------------------------------------------------

namespace {

bool all_digits(const char *name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// The command line of process `dir` (its directory under /proc): the
// arguments joined by blanks, else its name in brackets as ps shows it.
std::string command_line(const std::string &dir) {
  std::ifstream in(dir + "/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  std::replace(text.begin(), text.end(), '\0', ' ');
  if (!text.empty()) return text;
  std::ifstream comm(dir + "/comm");
  std::string name;
  std::getline(comm, name);
  return "[" + name + "]";
}

// True when the descriptor's information file says it was opened for
// reading only: such a process (a reader of the output, like the command's
// watcher) does not keep the output open.  Unknown counts as a writer.
bool read_only_descriptor(const std::string &fdinfo) {
  std::ifstream info(fdinfo);
  std::string key;
  while (info >> key) {
    if (key == "flags:") {
      std::string octal;
      if (!(info >> octal)) return false;
      const unsigned long flags = std::strtoul(octal.c_str(), nullptr, 8);
      return (flags & O_ACCMODE) == O_RDONLY;
    }
    std::string rest;
    std::getline(info, rest);
  }
  return false;
}

}  // namespace

std::vector<PipeHolder> find_pipe_holders(const std::string &proc, ino_t inode, pid_t self) {
  const std::string target = "pipe:[" + std::to_string(inode) + "]";
  std::vector<PipeHolder> found;
  DIR *processes = opendir(proc.c_str());
  if (processes == nullptr) return found;
  while (const dirent *process = readdir(processes)) {
    if (!all_digits(process->d_name)) continue;
    const pid_t pid = static_cast<pid_t>(std::atol(process->d_name));
    if (pid == self) continue;
    const std::string dir = proc + "/" + process->d_name;
    DIR *fds = opendir((dir + "/fd").c_str());
    if (fds == nullptr) continue;  // ended meanwhile, or not readable
    bool holds = false;
    while (const dirent *fd = readdir(fds)) {
      if (!all_digits(fd->d_name)) continue;
      char link[64];
      const ssize_t n = readlink((dir + "/fd/" + fd->d_name).c_str(), link, sizeof link);
      if (n > 0 && static_cast<std::size_t>(n) == target.size() &&
          target.compare(0, target.size(), link, static_cast<std::size_t>(n)) == 0 &&
          !read_only_descriptor(dir + "/fdinfo/" + fd->d_name)) {
        holds = true;
        break;
      }
    }
    closedir(fds);
    if (holds) found.push_back({pid, command_line(dir)});
  }
  closedir(processes);
  std::sort(found.begin(), found.end(),
            [](const PipeHolder &a, const PipeHolder &b) { return a.pid < b.pid; });
  return found;
}

// ---- Starting and waiting ---------------------------------------------------

namespace {

enum class Output { kPipe, kInherit };

// What a new child does before the shell starts: only async-signal-safe
// calls, as after any fork in a process that may have threads.
[[noreturn]] void exec_shell(const char *cmd, int pipe_write, Output output, bool quiet,
                             const sigset_t &mask, pid_t parent) {
  setpgid(0, 0);
  reset_stop_signals_in_child(mask);
  // The shell gets SIGTERM when the installer dies, so that a command is not
  // left running unsupervised.  An installer that died before this call
  // would never send it: then the command does not start at all.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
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
  const pid_t parent = getpid();
  BlockedStopSignals blocked;
  const pid_t pid = fork();
  if (pid == 0) exec_shell(cmd, pipe_write, output, quiet, blocked.previous(), parent);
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

// The watcher's program.  It waits for a line from the installer: "done"
// when the command has been dealt with, nothing when the installer died.
// Then it sends SIGTERM (and SIGCONT, for a stopped process) to the
// command's process group ($1), and reads the output (descriptor 3) to its
// end, so that the command can clean up without dying of SIGPIPE at its next
// write, also where the shell reports a child that the signal ended.
constexpr const char *kWatcherScript =
    "IFS= read -r line\n"
    "[ \"$line\" = done ] && exit 0\n"
    "kill -TERM \"-$1\" 2>/dev/null\n"
    "kill -CONT \"-$1\" 2>/dev/null\n"
    "exec cat <&3 >/dev/null\n";

// Starts the watcher of the command `group` whose output is read from
// `output`; false when it cannot be started.
bool start_watcher(pid_t group, int output, pid_t *pid, int *fd) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  char group_text[24];
  std::snprintf(group_text, sizeof group_text, "%ld", static_cast<long>(group));
  BlockedStopSignals blocked;
  const pid_t watcher = fork();
  if (watcher == 0) {
    // Its own process group, and none of the stop signals: a Ctrl-C in the
    // terminal reaches the installer, which deals with the command itself.
    setpgid(0, 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &ignore, nullptr);
    sigprocmask(SIG_SETMASK, &blocked.previous(), nullptr);
    // Above the standard descriptors first, so that neither is overwritten.
    const int control = fcntl(ends[1], F_DUPFD, 10);
    const int read_end = fcntl(output, F_DUPFD, 10);
    if (control < 0 || read_end < 0) _exit(127);
    dup2(control, STDIN_FILENO);
    dup2(read_end, 3);
    ::close(control);
    ::close(read_end);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      if (null_fd > STDERR_FILENO && null_fd != 3) ::close(null_fd);
    }
    if (chdir("/") != 0) {
      // it stays where it is; it names no file
    }
    execl("/bin/sh", "sh", "-c", kWatcherScript, "sh", group_text, static_cast<char *>(nullptr));
    _exit(127);
  }
  ::close(ends[1]);
  if (watcher < 0) {
    ::close(ends[0]);
    return false;
  }
  track_watcher(watcher, ends[0]);
  *pid = watcher;
  *fd = ends[0];
  return true;
}

// Tells the watcher that the command has been dealt with and collects it.
// The stop signals wait meanwhile, so that their handler never finds the
// watcher half dismissed: tracked, or gone.
void dismiss_watcher(pid_t pid, int fd) {
  BlockedStopSignals blocked;
  send(fd, "done\n", 5, MSG_NOSIGNAL | MSG_DONTWAIT);
  track_watcher(-1, -1);
  ::close(fd);
  // It ends at once; one that does not (stopped by someone) is left to the
  // end of the run rather than holding the run up.
  const timespec tick{0, 1000 * 1000};
  for (int waited = 0; waited < 1000; ++waited) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    nanosleep(&tick, nullptr);
  }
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
  fd_ = fds[0];
  next_check_ = OutputDrain::Clock::now() + OutputDrain::kCheckEvery;
  if (command_watchers_wanted() && !start_watcher(pid_, fd_, &watcher_pid_, &watcher_fd_))
    write_log("cannot start the watcher of command %s: %s\n", cmd, std::strerror(errno));
}

void CommandPipe::check_ended(OutputDrain::Clock::time_point now) {
  next_check_ = now + OutputDrain::kCheckEvery;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return;
  // Ended, or no longer ours to wait for (-1 then).  The command stays
  // tracked until close(): a stop signal still reaches what it left in its
  // process group.
  reaped_ = true;
  status_ = r == pid_ ? status : -1;
  drain_.command_ended(now);
}

ssize_t CommandPipe::read(char *data, std::size_t size) {
  if (fd_ < 0) return -1;
  for (;;) {
    const auto now = OutputDrain::Clock::now();
    if (!reaped_ && now >= next_check_) check_ended(now);
    if (drain_.over(now)) {
      left_open_ = true;
      return 0;
    }
    pollfd ready{fd_, POLLIN, 0};
    const int polled = poll(&ready, 1, drain_.wait_ms(now, next_check_));
    if (polled < 0 && errno != EINTR) return -1;
    if (polled <= 0) continue;
    const ssize_t n = ::read(fd_, data, size);
    if (n > 0) {
      drain_.output_came(OutputDrain::Clock::now());
      return n;
    }
    if (n == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

std::vector<PipeHolder> CommandPipe::holders() const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return {};
  return find_pipe_holders("/proc", st.st_ino, getpid());
}

int CommandPipe::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (watcher_fd_ >= 0) {
    dismiss_watcher(watcher_pid_, watcher_fd_);
    watcher_fd_ = -1;
    watcher_pid_ = -1;
  }
  if (pid_ < 0) return -1;
  const pid_t pid = pid_;
  pid_ = -1;
  if (reaped_) {
    track_command(0);
    return status_;
  }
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
  // The command's output, and what it wrote into the log itself, may end
  // without a newline: the next entry begins on a line of its own.
  end_open_log_line();
  if (pipe.left_open()) {
    const std::vector<PipeHolder> holders = pipe.holders();
    for (const PipeHolder &holder : holders)
      write_log("command %s has ended; not waiting for process %d, which still holds its "
                "output open: %s\n",
                cmd, static_cast<int>(holder.pid), holder.command.c_str());
    if (holders.empty())
      write_log("command %s has ended; not waiting for the processes that still hold its "
                "output open\n",
                cmd);
  }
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
  // The command has ended when its status is known, so a status that is
  // neither an exit nor a signal does not occur; it would count as a failure.
  if (end.signal != 0) write_log("command %s got signal %d\n", cmd, end.signal);
  return -1;
}
