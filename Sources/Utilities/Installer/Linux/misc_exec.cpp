// The command runner: runs a shell command, copies its output into the log
// block by block, optionally hands the whole output to the caller, and can
// show a busy indicator drawn by a second thread while the output is read.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "misc_command.h"
#include "misc_signals.h"

namespace {

// Output is logged and collected in blocks of this many bytes.
constexpr std::size_t kBlockSize = 4095;
// The size of one read.
constexpr std::size_t kChunkSize = 64 * 1024;

// The indicator thread of one call.  The flag is raised before the thread
// starts; stop() lowers it and joins the thread, so the thread never outlives
// the record it reads and has left the screen before the runner goes on.
class IndicatorThread {
 public:
  IndicatorThread(progress_thread_fn routine, progress_func_arg *record) : record_(record) {
    std::atomic_ref<int>(record_->is_running).store(1);
    // The thread starts with the stop signals blocked: their handler runs on
    // the main thread, never beside it on the thread that draws.
    BlockedStopSignals blocked;
    const int rc = pthread_create(&thread_, nullptr, routine, record_);
    if (rc != 0)
      write_log("can't start thread: %s\n", std::strerror(rc));
    else
      started_ = true;
  }
  ~IndicatorThread() { stop(); }
  IndicatorThread(const IndicatorThread &) = delete;
  IndicatorThread &operator=(const IndicatorThread &) = delete;

  void stop() {
    std::atomic_ref<int>(record_->is_running).store(0);
    if (started_) {
      pthread_join(thread_, nullptr);
      started_ = false;
    }
  }

 private:
  progress_func_arg *record_;
  pthread_t thread_{};
  bool started_ = false;
};

// The caller's copy of the output: the caller's heap block, grown by each
// block read so that it always holds everything collected so far and a NUL.
// The first block of a call lands at the block's first byte.
class OutputCollector {
 public:
  explicit OutputCollector(char **mess) : mess_(mess) {}

  /// Appends `n` bytes; false when the block could not be grown (the caller's
  /// pointer then still holds the text collected before, NUL-terminated).
  bool append(const char *data, std::size_t n) {
    if (mess_ == nullptr) return true;
    char *grown = static_cast<char *>(std::realloc(*mess_, length_ + n + 1));
    if (grown == nullptr) return false;
    std::memcpy(grown + length_, data, n);
    length_ += n;
    grown[length_] = '\0';
    *mess_ = grown;
    return true;
  }

 private:
  char **mess_;
  std::size_t length_ = 0;
};

}  // namespace

int execCmd3(const char *cmd, char **mess, progress_thread_fn progress_func,
             const char *progr_msg) {
  CommandPipe pipe(cmd);
  if (!pipe.started()) {
    write_log("Error on popen(%s)\n", cmd);
    return -1;
  }

  progress_func_arg record{};
  std::optional<IndicatorThread> indicator;
  if (progress_func != nullptr) {
    const char *text =
        progr_msg != nullptr ? progr_msg : _("Please wait while downloading is in progress");
    // The indicator shows at most the first 4095 bytes of its text.
    std::snprintf(record.message, sizeof record.message, "%s", text);
    indicator.emplace(progress_func, &record);
  }

  OutputCollector collected(mess);
  bool collecting = true;
  auto take = [&](const char *block, std::size_t n) {
    if (collecting && !collected.append(block, n)) {
      collecting = false;
      write_log("out of memory collecting the output of command %s\n", cmd);
    }
    // An entry shows the block up to its first NUL byte, if any.
    write_log("%.*s", static_cast<int>(n), block);
  };
  // The output is read in chunks as large as a pipe's default capacity and
  // handed on in blocks of kBlockSize bytes, the last one shorter.
  const auto chunk = std::make_unique<char[]>(kChunkSize);
  std::size_t have = 0;
  for (bool ended = false; !ended;) {
    const ssize_t n = pipe.read(chunk.get() + have, kChunkSize - have);
    if (n > 0) {
      have += static_cast<std::size_t>(n);
    } else {
      if (n < 0) write_log("error in reading output of command %s\n", cmd);
      ended = true;
    }
    std::size_t done = 0;
    for (; have - done >= kBlockSize; done += kBlockSize) take(chunk.get() + done, kBlockSize);
    if (ended && have > done) {
      take(chunk.get() + done, have - done);
      done = have;
    }
    std::memmove(chunk.get(), chunk.get() + done, have - done);
    have -= done;
  }

  if (indicator) indicator->stop();  // lowers the flag and joins the thread
  const int status = wait_command(pipe, cmd);
  if (status < 0) return -1;
  return report_command_end(cmd, status, Runner::kCommand);
}

int execCmd2(const char *cmd, char **mess) { return execCmd3(cmd, mess, nullptr, nullptr); }

int execCmd(const char *cmd) { return execCmd2(cmd, nullptr); }

void *progress_func(void *arg) {
  if (!innewt) return nullptr;
  auto *record = static_cast<progress_func_arg *>(arg);
  std::atomic_ref<int> running(record->is_running);
  // The bar turns one step per frame; starting from "|" the first frame shows "/".
  static const char *const kBar[] = {"/", "-", "\\", "|"};
  std::size_t frame = 0;
  do {
    // TRANSLATORS: the busy indicator: the waiting message, then a turning
    // bar character.
    winStatus(50, 5, nullptr, _("%s %s"), record->message, kBar[frame % 4]);
    usleep(200000);
    winStatusStop();
    ++frame;
  } while (running.load() != 0);
  return nullptr;
}
