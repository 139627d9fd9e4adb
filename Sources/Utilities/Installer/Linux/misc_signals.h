// misc_signals.h - how the installer ends when SIGTERM, SIGHUP, SIGINT or
// SIGQUIT arrive: the command being run gets the same signal and is waited
// for, and so are the processes that earlier commands left behind; the
// terminal and the kernel's console level are put back, the log gets an
// entry naming the signal, and the process ends with 128 + the signal's
// number.  And what happens to the running command when the installer dies
// without a chance to do any of this (SIGKILL): its process group gets
// SIGTERM from a watcher process.
//
// The handler does all of this itself, with async-signal-safe calls only, on
// data prepared beforehand by ordinary code: the signal can arrive anywhere,
// inside a form that newt runs in its own loop as well as while a backend
// runs, and nothing is left for ordinary code to finish.
#ifndef CVN_MISC_SIGNALS_H
#define CVN_MISC_SIGNALS_H

#include <sys/types.h>
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <ctime>
#include <string>

/// Installs the handler of the four signals, makes the installer the
/// subreaper of its commands and asks for command watchers.  Call once,
/// early in main.
///
/// As subreaper, the installer gets what a command leaves behind as its
/// child when the process's parent ends, whatever its process group or
/// session.  The handler signals those children too, waits for them within
/// the same grace time, kills those left, and names in the log any that
/// even SIGKILL does not end.
///
/// A command watcher (see CommandPipe) covers the death of the installer
/// without a chance to do any of this (SIGKILL).
void install_signal_handlers();

/// Blocks the four signals in the calling thread for the life of the
/// object, so that a handler never runs on a thread that must not end the
/// run (the busy indicator), or between starting a child and recording it.
class BlockedStopSignals {
 public:
  BlockedStopSignals();
  ~BlockedStopSignals();
  BlockedStopSignals(const BlockedStopSignals &) = delete;
  BlockedStopSignals &operator=(const BlockedStopSignals &) = delete;
  /// The mask as it was before: what a child restores before exec.
  const sigset_t &previous() const { return previous_; }

 private:
  sigset_t previous_;
};

/// Puts the four signals back to their default action in a new child, and
/// its signal mask to `mask`.  Async-signal-safe: for use between fork and exec.
void reset_stop_signals_in_child(const sigset_t &mask);

/// The command being run: the leader of its own process group, which gets
/// the signal.  0 when no command runs.
void track_command(pid_t pid);

/// Whether the runners start a watcher beside each command: true once
/// install_signal_handlers has run.
bool command_watchers_wanted();
/// The running command's watcher, `pid`, and the installer's end `fd` of the
/// socket to it; -1 and -1 when there is none.  The handler tells it
/// "done" and does not count it among the processes to end.
void track_watcher(pid_t pid, int fd);

/// The text UI is up: `mode` is the mode of the terminal on `mode_fd` from
/// before it started; `reset`, written to `out_fd`, are the bytes that end
/// the full-screen mode (the cursor to the last row, plain attributes, the
/// normal screen, a visible cursor).
void track_text_ui(int mode_fd, const termios &mode, int out_fd, std::string reset);
/// The text UI has ended in order.
void forget_text_ui();

/// The console level setting to write back, as the text the printk file takes.
void track_console_levels(const int levels[4]);
/// The setting has been put back in order.
void forget_console_levels();

/// A file that exists only while the run goes on (a record of the run's
/// state): a stop signal removes `path` after the console level is put
/// back.  The path is copied; up to kMaxStateFiles files are tracked at once
/// (a further one is not, and false is returned).
bool track_state_file(const char *path);
/// The file `path` has been dealt with in order.
void forget_state_file(const char *path);
inline constexpr std::size_t kMaxStateFiles = 4;

/// A further text the handler writes on standard error after its own line
/// (a notice that waits for the end of the text UI).
void track_stop_notice(std::string text);
/// The notice has been said in order.
void forget_stop_notice();

/// The children of process `self` as `proc` (normally "/proc") shows them:
/// from the children files of its threads, or, on a kernel without those,
/// from the parent field of every process's stat file.  At most `max` ids
/// go into `out`; returns their number.  Async-signal-safe.
std::size_t list_children(const char *proc, pid_t self, pid_t *out, std::size_t max);

/// "SIGTERM", "SIGHUP", "SIGINT", "SIGQUIT", or "signal" for any other.
const char *stop_signal_name(int sig);

/// Writes the log stamp of `t` for a time zone `gmtoff` seconds east of UTC,
/// "2012-03-05T14:07:09+0100", like the log's own stamp but by arithmetic
/// alone, so that a signal handler may call it.  Returns the length, 0 when
/// `size` is too small (the buffer then holds an empty text).
std::size_t format_stamp_at_offset(std::time_t t, long gmtoff, char *out, std::size_t size);

#endif  // CVN_MISC_SIGNALS_H
