// The end of a run that a signal stops.  Everything the handler needs is
// prepared by ordinary code and published through lock-free atomics; the
// handler itself calls only async-signal-safe functions (kill, waitpid,
// getpgid, nanosleep, open, read, write, send, close, unlink, tcsetattr,
// time, _exit) and the raw system call getdents64, on static buffers.
#include "misc_signals.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "i18n.h"
#include "misc.h"
#include "newt_console.h"
#include "newt_format.h"

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// How long a command may take to end after the forwarded signal before its
// process group is killed: the run must end, and nothing of it may go on
// unsupervised.
constexpr int kGraceSeconds = 10;

std::atomic<pid_t> command_pid{0};
// Seconds east of UTC for the handler's log stamps, refreshed whenever a
// command starts, so that a long run follows a change of daylight saving.
std::atomic<long> stamp_offset{0};

// The text UI's terminal; the other fields are written before `ui_tracked`
// is raised and not changed while it is up.
std::atomic<bool> ui_tracked{false};
int ui_mode_fd = -1;
termios ui_mode{};
int ui_out_fd = -1;
std::string ui_reset;

std::atomic<bool> console_tracked{false};
std::string console_text;

// Each slot's path is written while its flag is down.
std::atomic<bool> state_tracked[kMaxStateFiles] = {};
std::string state_paths[kMaxStateFiles];

std::atomic<bool> stop_notice_tracked{false};
std::string stop_notice;

// Whether commands get a watcher (see install_signal_handlers).
std::atomic<bool> watchers_wanted{false};
// The running command's watcher: its process id and the installer's end of
// its socket; -1 when there is none.
std::atomic<pid_t> watcher_pid{-1};
std::atomic<int> watcher_fd{-1};

// What the handler found of the processes left behind by commands.
struct Orphan {
  pid_t pid;
  bool killed;       // still there after the grace time: killed
  bool remains;      // still there after SIGKILL
  char command[128];  // its command line, cut
};
constexpr std::size_t kMaxOrphans = 256;
Orphan orphans[kMaxOrphans];
std::size_t orphan_count = 0;
constexpr std::size_t kMaxChildren = 1024;
pid_t children[kMaxChildren];
// Buffers for reading /proc in the handler.
char dirent_buffer[8192];
char read_buffer[4096];

// Which signals the handler serves: one that was ignored when the installer
// started (nohup) stays ignored, for the installer and its commands.
bool handled[std::size(kStopSignals)] = {};
// The translated line on standard error for each stop signal, composed
// before any signal can arrive: the handler only writes it.
std::string stopped_text[std::size(kStopSignals)];

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<long>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the handler reads these atomics; they must not take a lock");

void write_all(int fd, const char *data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// A bounded text built without the C library's formatting.
class SafeText {
 public:
  SafeText &add(const char *text) {
    while (*text != '\0' && length_ < kMax) buffer_[length_++] = *text++;
    buffer_[length_] = '\0';
    return *this;
  }
  SafeText &add(long value) {
    char digits[24];
    std::size_t n = 0;
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value)
                                        : static_cast<unsigned long>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) add("-");
    while (n > 0 && length_ < kMax) buffer_[length_++] = digits[--n];
    buffer_[length_] = '\0';
    return *this;
  }
  const char *data() const { return buffer_; }
  std::size_t size() const { return length_; }

 private:
  static constexpr std::size_t kMax = 511;
  char buffer_[kMax + 1] = {};
  std::size_t length_ = 0;
};

bool all_digits(const char *name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// Calls `on_name` with the name of each entry of the directory `path`;
// false when it cannot be read.
template <typename OnName>
bool for_each_entry(const char *path, OnName on_name) {
  const int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  for (;;) {
    const long n = syscall(SYS_getdents64, dir, dirent_buffer, sizeof dirent_buffer);
    if (n <= 0) break;
    // struct linux_dirent64: inode (8 bytes), offset (8), record length (2),
    // type (1), then the NUL-terminated name.
    for (long at = 0; at < n;) {
      unsigned short length;
      std::memcpy(&length, dirent_buffer + at + 16, sizeof length);
      if (length == 0) break;
      on_name(dirent_buffer + at + 19);
      at += length;
    }
  }
  close(dir);
  return true;
}

// Calls `on_number` with each decimal number of the file `path`, read in
// pieces; false when it cannot be opened.
template <typename OnNumber>
bool for_each_number(const char *path, OnNumber on_number) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  long value = 0;
  bool in_number = false;
  for (;;) {
    const ssize_t n = read(fd, read_buffer, sizeof read_buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = read_buffer[i];
      if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        in_number = true;
      } else if (in_number) {
        on_number(value);
        value = 0;
        in_number = false;
      }
    }
  }
  if (in_number) on_number(value);
  close(fd);
  return true;
}

// The parent field of a stat file's text (what follows the last ")": the
// state, then the parent's id); -1 when there is none.
long parent_in_stat(const char *text, std::size_t size) {
  std::size_t at = size;
  while (at > 0 && text[at - 1] != ')') --at;
  if (at == 0) return -1;
  // " S 123 ..."
  while (at < size && text[at] == ' ') ++at;
  while (at < size && text[at] != ' ') ++at;  // the state
  while (at < size && text[at] == ' ') ++at;
  long value = 0;
  bool digits = false;
  for (; at < size && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    digits = true;
  }
  return digits ? value : -1;
}

// A log entry begins with its stamp, like the log's own entries.
SafeText log_entry() {
  char stamp[64];
  format_stamp_at_offset(time(nullptr), stamp_offset.load(), stamp, sizeof stamp);
  SafeText entry;
  entry.add(stamp).add(": ");
  return entry;
}

// Stamp and text go out in one write, so that no other writer's entry lands
// between them.
void write_log_entry(const SafeText &entry) {
  if (log_path == nullptr) return;
  const int fd = open(log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  write_all(fd, entry.data(), entry.size());
  close(fd);
}

// The command line of process `pid`, its arguments joined by blanks and cut
// to the buffer; "" when it cannot be read.
void read_command_line(pid_t pid, char *out, std::size_t size) {
  out[0] = '\0';
  SafeText path;
  path.add("/proc/").add(long{pid}).add("/cmdline");
  const int fd = open(path.data(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t n;
  do {
    n = read(fd, out, size - 1);
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0) return;
  while (n > 0 && out[n - 1] == '\0') --n;
  for (ssize_t i = 0; i < n; ++i)
    if (out[i] == '\0') out[i] = ' ';
  out[n] = '\0';
}

Orphan *find_orphan(pid_t pid) {
  for (std::size_t i = 0; i < orphan_count; ++i)
    if (orphans[i].pid == pid) return &orphans[i];
  return nullptr;
}

bool group_alive(pid_t group) { return group > 0 && !(kill(-group, 0) != 0 && errno == ESRCH); }

void collect_children() {
  int status;
  while (waitpid(-1, &status, WNOHANG) > 0) {
  }
}

// Sends `sig` to each child of the installer that is neither the watcher
// nor in the command's process `group` (which has had the signal) and has
// not had it yet, and records it.  Returns the number of children other
// than the watcher, in the group or not.
std::size_t signal_orphans(int sig, pid_t group, pid_t watcher) {
  const std::size_t n = list_children("/proc", getpid(), children, kMaxChildren);
  std::size_t live = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const pid_t child = children[i];
    if (child == watcher) continue;
    ++live;
    if ((group > 0 && getpgid(child) == group) || find_orphan(child) != nullptr) continue;
    // Its command line is read first: once signalled, it may be gone.
    if (orphan_count < kMaxOrphans) {
      Orphan &orphan = orphans[orphan_count++];
      orphan.pid = child;
      orphan.killed = false;
      orphan.remains = false;
      read_command_line(child, orphan.command, sizeof orphan.command);
    }
    kill(child, sig);
    kill(child, SIGCONT);
  }
  return live;
}

// Waits after the forwarded signal until everything in the command's process
// group and every process left behind by earlier commands has ended; kills
// what is left when that takes longer than the grace time.  The installer is
// the subreaper of its commands, so a process whose parent ended becomes its
// child and is collected here: no zombie keeps the group alive, and a
// process that a dying one leaves behind gets the signal in turn.  True when
// the command's group had to be killed.
bool wait_for_processes(int sig, pid_t group, pid_t watcher) {
  const timespec tick{0, 20 * 1000 * 1000};
  for (int waited = 0; waited < kGraceSeconds * 50; ++waited) {
    collect_children();
    const std::size_t live = signal_orphans(sig, group, watcher);
    if (!group_alive(group) && live == 0) return false;
    nanosleep(&tick, nullptr);
  }
  const bool group_killed = group_alive(group);
  if (group_killed) kill(-group, SIGKILL);
  collect_children();
  std::size_t n = list_children("/proc", getpid(), children, kMaxChildren);
  for (std::size_t i = 0; i < n; ++i) {
    if (children[i] == watcher) continue;
    kill(children[i], SIGKILL);
    if (Orphan *orphan = find_orphan(children[i])) orphan->killed = true;
  }
  // The killed processes end at once; collect them for a short while.
  for (int waited = 0; waited < 50; ++waited) {
    collect_children();
    n = list_children("/proc", getpid(), children, kMaxChildren);
    const bool only_watcher = n == 0 || (n == 1 && children[0] == watcher);
    if (!group_alive(group) && only_watcher) break;
    nanosleep(&tick, nullptr);
  }
  collect_children();
  n = list_children("/proc", getpid(), children, kMaxChildren);
  for (std::size_t i = 0; i < n; ++i)
    if (Orphan *orphan = find_orphan(children[i])) orphan->remains = true;
  return group_killed;
}

// Tells the running command's watcher that the installer deals with the
// command itself: it ends without a signal.
void dismiss_watcher() {
  const int fd = watcher_fd.load();
  if (fd >= 0) send(fd, "done\n", 5, MSG_NOSIGNAL | MSG_DONTWAIT);
}

extern "C" void on_stop_signal(int sig) {
  const pid_t pid = command_pid.load();
  if (pid > 0) {
    kill(-pid, sig);
    // A stopped process (one that read the terminal from the background,
    // say) takes the signal only once it runs again.
    kill(-pid, SIGCONT);
  }
  dismiss_watcher();
  const bool killed = wait_for_processes(sig, pid, watcher_pid.load());
  if (ui_tracked.load()) {
    write_all(ui_out_fd, ui_reset.data(), ui_reset.size());
    tcsetattr(ui_mode_fd, TCSADRAIN, &ui_mode);
  }
  if (console_tracked.load()) {
    const int fd = open(kPrintkPath, O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      write_all(fd, console_text.data(), console_text.size());
      close(fd);
    }
  }
  for (std::size_t i = 0; i < kMaxStateFiles; ++i)
    if (state_tracked[i].load()) unlink(state_paths[i].c_str());

  const char *name = stop_signal_name(sig);
  write_log_entry(log_entry().add("Received ").add(name).add(" (").add(long{sig}).add(")\n"));
  if (pid > 0) {
    write_log_entry(log_entry()
                        .add("Sent ")
                        .add(name)
                        .add(" to the running command (process group ")
                        .add(long{pid})
                        .add(")\n"));
    if (killed)
      write_log_entry(log_entry()
                          .add("The command did not end within ")
                          .add(long{kGraceSeconds})
                          .add(" seconds and was killed\n"));
  }
  for (std::size_t i = 0; i < orphan_count; ++i) {
    const Orphan &orphan = orphans[i];
    write_log_entry(log_entry()
                        .add("Sent ")
                        .add(name)
                        .add(" to process ")
                        .add(long{orphan.pid})
                        .add(" (")
                        .add(orphan.command)
                        .add("), left behind by a command\n"));
    if (orphan.killed)
      write_log_entry(log_entry()
                          .add("Process ")
                          .add(long{orphan.pid})
                          .add(" did not end within ")
                          .add(long{kGraceSeconds})
                          .add(" seconds and was killed\n"));
    if (orphan.remains)
      write_log_entry(
          log_entry().add("Process ").add(long{orphan.pid}).add(" could not be ended\n"));
  }
  write_log_entry(log_entry().add("Exiting with code ").add(long{128 + sig}).add("\n"));

  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (kStopSignals[i] == sig)
      write_all(STDERR_FILENO, stopped_text[i].data(), stopped_text[i].size());
  }
  if (stop_notice_tracked.load()) write_all(STDERR_FILENO, stop_notice.data(), stop_notice.size());
  _exit(128 + sig);
}

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kStopSignals) sigaddset(&set, sig);
  return set;
}

long current_offset() {
  const std::time_t now = std::time(nullptr);
  struct tm local {};
  return localtime_r(&now, &local) != nullptr ? local.tm_gmtoff : 0;
}

}  // namespace

void install_signal_handlers() {
  // Orphans of a command become the installer's children, not init's: a
  // stopped run can wait for the command's whole process group, and end
  // what commands left behind.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  watchers_wanted.store(true);
  stamp_offset.store(current_offset());
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    stopped_text[i] =
        format_text(_("Installation stopped by signal: %s\n"), stop_signal_name(kStopSignals[i]));
  }
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  // While the handler runs, a second stop signal waits: the first one ends the run.
  action.sa_mask = stop_signal_set();
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    struct sigaction old {};
    sigaction(kStopSignals[i], nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    sigaction(kStopSignals[i], &action, nullptr);
    handled[i] = true;
  }
}

BlockedStopSignals::BlockedStopSignals() {
  const sigset_t set = stop_signal_set();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

BlockedStopSignals::~BlockedStopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void reset_stop_signals_in_child(const sigset_t &mask) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    if (handled[i]) sigaction(kStopSignals[i], &action, nullptr);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
}

void track_command(pid_t pid) {
  if (pid > 0) stamp_offset.store(current_offset());
  command_pid.store(pid);
}

bool command_watchers_wanted() { return watchers_wanted.load(); }

void track_watcher(pid_t pid, int fd) {
  watcher_fd.store(fd);
  watcher_pid.store(pid);
}

void track_text_ui(int mode_fd, const termios &mode, int out_fd, std::string reset) {
  ui_tracked.store(false);
  ui_mode_fd = mode_fd;
  ui_mode = mode;
  ui_out_fd = out_fd;
  ui_reset = std::move(reset);
  ui_tracked.store(true);
}

void forget_text_ui() { ui_tracked.store(false); }

void track_console_levels(const int levels[4]) {
  console_tracked.store(false);
  console_text = console_levels_text(levels);
  console_tracked.store(true);
}

void forget_console_levels() { console_tracked.store(false); }

bool track_state_file(const char *path) {
  forget_state_file(path);
  for (std::size_t i = 0; i < kMaxStateFiles; ++i) {
    if (state_tracked[i].load()) continue;
    state_paths[i] = path;
    state_tracked[i].store(true);
    return true;
  }
  return false;
}

void forget_state_file(const char *path) {
  for (std::size_t i = 0; i < kMaxStateFiles; ++i)
    if (state_tracked[i].load() && state_paths[i] == path) state_tracked[i].store(false);
}

void track_stop_notice(std::string text) {
  stop_notice_tracked.store(false);
  stop_notice = std::move(text);
  stop_notice_tracked.store(true);
}

void forget_stop_notice() { stop_notice_tracked.store(false); }

std::size_t list_children(const char *proc, pid_t self, pid_t *out, std::size_t max) {
  std::size_t count = 0;
  auto add = [&](long pid) {
    if (count < max) out[count++] = static_cast<pid_t>(pid);
  };
  SafeText tasks;
  tasks.add(proc).add("/").add(long{self}).add("/task");
  bool read_any = false;
  for_each_entry(tasks.data(), [&](const char *task) {
    if (!all_digits(task)) return;
    SafeText file;
    file.add(tasks.data()).add("/").add(task).add("/children");
    if (for_each_number(file.data(), add)) read_any = true;
  });
  if (read_any) return count;

  // A kernel without children files: every process's parent.
  for_each_entry(proc, [&](const char *entry) {
    if (!all_digits(entry)) return;
    SafeText file;
    file.add(proc).add("/").add(entry).add("/stat");
    const int fd = open(file.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char stat[512];
    const ssize_t n = read(fd, stat, sizeof stat);
    close(fd);
    if (n > 0 && parent_in_stat(stat, static_cast<std::size_t>(n)) == self) {
      long pid = 0;
      for (const char *c = entry; *c != '\0'; ++c) pid = pid * 10 + (*c - '0');
      add(pid);
    }
  });
  return count;
}

const char *stop_signal_name(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "signal";
  }
}

std::size_t format_stamp_at_offset(std::time_t t, long gmtoff, char *out, std::size_t size) {
  constexpr std::size_t kLength = sizeof "2012-03-05T14:07:09+0100" - 1;
  if (size == 0) return 0;
  out[0] = '\0';
  if (size <= kLength) return 0;

  const long long local = static_cast<long long>(t) + gmtoff;
  long long days = local / 86400;
  long long seconds = local % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  if (year < 0 || year > 9999) return 0;

  const long offset_minutes = (gmtoff < 0 ? -gmtoff : gmtoff) / 60;
  const long long fields[] = {year, month, day, seconds / 3600, seconds % 3600 / 60, seconds % 60,
                              offset_minutes / 60, offset_minutes % 60};
  const int widths[] = {4, 2, 2, 2, 2, 2, 2, 2};
  const char after[] = {'-', '-', 'T', ':', ':', gmtoff < 0 ? '-' : '+', '\0', '\0'};
  std::size_t n = 0;
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    long long value = fields[i];
    for (int w = widths[i] - 1; w >= 0; --w) {
      out[n + static_cast<std::size_t>(w)] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    n += static_cast<std::size_t>(widths[i]);
    if (after[i] != '\0') out[n++] = after[i];
  }
  out[n] = '\0';
  return n;
}
