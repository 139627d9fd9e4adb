// The end of a run that a signal stops.  Everything the handler needs is
// prepared by ordinary code and published through lock-free atomics; the
// handler itself calls only async-signal-safe functions (kill, waitpid,
// nanosleep, write, open, close, tcsetattr, time, _exit).
#include "misc_signals.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// Which signals the handler serves: one that was ignored when the installer
// started (nohup) stays ignored, for the installer and its commands.
bool handled[std::size(kStopSignals)] = {};
// The translated line on standard error for each stop signal, composed
// before any signal can arrive: the handler only writes it.
std::string stopped_text[std::size(kStopSignals)];

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<long>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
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
    while (*text != '\0' && length_ < sizeof buffer_) buffer_[length_++] = *text++;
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
    while (n > 0 && length_ < sizeof buffer_) buffer_[length_++] = digits[--n];
    return *this;
  }
  const char *data() const { return buffer_; }
  std::size_t size() const { return length_; }

 private:
  char buffer_[512];
  std::size_t length_ = 0;
};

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

// Waits after the forwarded signal until everything in the command's process
// group has ended; kills the group when that takes longer than the grace
// time.  The installer is the subreaper of its commands, so a process of the
// group whose parent ended becomes its child and is collected here too: no
// zombie keeps the group alive.  True when the group had to be killed.
bool wait_for_command(pid_t pid) {
  const timespec tick{0, 20 * 1000 * 1000};
  auto collect = [pid] {
    int status;
    while (waitpid(-pid, &status, WNOHANG) > 0) {
    }
  };
  for (int waited = 0; waited < kGraceSeconds * 50; ++waited) {
    collect();
    if (kill(-pid, 0) != 0 && errno == ESRCH) return false;
    nanosleep(&tick, nullptr);
  }
  kill(-pid, SIGKILL);
  // The killed processes end at once; collect them for a short while.
  for (int waited = 0; waited < 50; ++waited) {
    collect();
    if (kill(-pid, 0) != 0 && errno == ESRCH) break;
    nanosleep(&tick, nullptr);
  }
  return true;
}

extern "C" void on_stop_signal(int sig) {
  const pid_t pid = command_pid.load();
  bool killed = false;
  if (pid > 0) {
    kill(-pid, sig);
    // A stopped process (one that read the terminal from the background,
    // say) takes the signal only once it runs again.
    kill(-pid, SIGCONT);
    killed = wait_for_command(pid);
  }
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
  write_log_entry(log_entry().add("Exiting with code ").add(long{128 + sig}).add("\n"));

  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (kStopSignals[i] == sig)
      write_all(STDERR_FILENO, stopped_text[i].data(), stopped_text[i].size());
  }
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
  // stopped run can wait for the command's whole process group.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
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
