// The installation log: one time-stamped entry per call, appended to the
// file named by log_path.  The file is opened and closed for every entry so
// that the backend and the scripts, which append to the same file, interleave
// with the installer in time order, and a file removed during the run is
// created anew by the next entry.
//
// The log is never a reason to stop a run: an entry that cannot be written
// is dropped, and the next one is tried again.  The first such failure is
// said once on standard error, but never onto the screens of the text UI.
#include "misc_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "i18n.h"
#include "misc.h"
#include "misc_signals.h"
#include "newt_format.h"

namespace {

enum class Notice { kNone, kPending, kSaid };

std::mutex notice_mutex;
Notice notice_state = Notice::kNone;
std::string notice_text;
bool exit_handler = false;  // say_notice_at_exit is registered

extern "C" void say_notice_at_exit() { say_log_failure_notice(); }

// A write to the log failed with `error`.  Only root's runs say so: a run
// as another user, refused at once, cannot write root's log anyway.
void note_failure(int error) {
  if (geteuid() != 0) return;
  bool say_now = false;
  {
    std::lock_guard<std::mutex> lock(notice_mutex);
    if (notice_state != Notice::kNone) return;
    notice_text = format_text(
        _("Warning: could not write to the log %s: %s. The log of this run is incomplete."),
        log_path != nullptr ? log_path : "", std::strerror(error));
    notice_state = Notice::kPending;
    // Said at once only where no screen can cover it: outside the text UI
    // in an unattended run.  An interactive run says it when it ends.
    say_now = innewt == 0 && unattended != 0;
    if (!say_now) {
      track_stop_notice(notice_text + "\n");
      if (!exit_handler) exit_handler = std::atexit(say_notice_at_exit) == 0;
    }
  }
  if (say_now) say_log_failure_notice();
}

}  // namespace

std::size_t format_log_stamp(std::time_t t, char *buf, std::size_t len) {
  if (len == 0) return 0;
  buf[0] = '\0';
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return 0;
  const std::size_t n = std::strftime(buf, len, "%Y-%m-%dT%T%z", &local);
  if (n == 0) buf[0] = '\0';  // strftime leaves the buffer undefined when it does not fit
  return n;
}

void get_date(char *buf, std::size_t len) { format_log_stamp(std::time(nullptr), buf, len); }

void write_log(const char *format, ...) {
  if (log_path == nullptr) return;
  FILE *file = std::fopen(log_path, "a");
  if (file == nullptr) {
    note_failure(errno);
    return;
  }
  char stamp[64];
  get_date(stamp, sizeof stamp);
  int error = 0;
  if (std::fprintf(file, "%s: ", stamp) < 0) error = errno;
  va_list args;
  va_start(args, format);
  if (std::vfprintf(file, format, args) < 0 && error == 0) error = errno;
  va_end(args);
  if (std::fflush(file) != 0 && error == 0) error = errno;
  if (std::fclose(file) != 0 && error == 0) error = errno;
  if (error != 0) note_failure(error);
}

void end_open_log_line() {
  if (log_path == nullptr) return;
  const int fd = open(log_path, O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  char last = '\n';
  if (fstat(fd, &st) == 0 && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 &&
      last != '\n') {
    if (write(fd, "\n", 1) != 1) {
      // a log that takes nothing more has said so already
    }
  }
  close(fd);
}

std::string log_failure_notice() {
  std::lock_guard<std::mutex> lock(notice_mutex);
  return notice_state == Notice::kNone ? std::string() : notice_text;
}

void say_log_failure_notice() {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(notice_mutex);
    if (notice_state != Notice::kPending) return;
    notice_state = Notice::kSaid;
    text = notice_text;
  }
  forget_stop_notice();
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

void reset_log_failure_notice() {
  std::lock_guard<std::mutex> lock(notice_mutex);
  notice_state = Notice::kNone;
  notice_text.clear();
  forget_stop_notice();
}
