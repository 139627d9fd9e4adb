// cvninstall_driver.h - what is private to this installer's driver: its
// start-up, the checks of its own flow and the prerequisite packages.  Not
// installed with the library's headers.
#ifndef CVN_CVNINSTALL_DRIVER_H
#define CVN_CVNINSTALL_DRIVER_H

#include <cstddef>
#include <string>

#include "cvninstall.h"
#include "install.h"
#include "product.h"

// Driver settings shared between the driver's files.
extern const char *progName;
extern char *progPath;
extern const char *dirPath;
extern int help;
extern int show_version;
extern const char *product_codename;
extern char *opt_packages_not_installed;

// Start-up and command line.
void parseCmdLine(int argc, const char **argv);
[[noreturn]] void usage(int errCode);
[[noreturn]] void report_ver();
/// Newly allocated absolute, link-free path of the program, or a copy of `progName`.
char *getProgPath(const char *progName);
/// Returns for root; otherwise prints the refusal and ends the run with 2.
void check_root(const char *prog_name);
/// Why a path cannot hold the installer's lock and records.
enum class PathFault {
  kNone,
  kMissing,           ///< it does not exist (errno ENOENT)
  kSymlink,           ///< a symbolic link, never followed
  kNotDirectory,      ///< where a directory belongs
  kNotRegular,        ///< where a file belongs
  kNotRootOwned,      ///< owned by a user other than root
  kWritableByOthers,  ///< group or others may write to it
  kLinked,            ///< a file with more than one name
  kError,             ///< any other failure (errno in `error`)
};

/// A directory that only root can change, or why `where` cannot be one.
struct StateDir {
  int fd = -1;  ///< the open directory when `fault` is kNone
  PathFault fault = PathFault::kNone;
  std::string where;  ///< the directory's path, or the path at fault
  int error = 0;      ///< errno for kMissing and kError
};

/// Opens the absolute `path` as a directory that no user but root can write
/// or replace: every component a real directory (symbolic links are never
/// followed) owned by root; the directories above it writable by no one
/// else unless they are sticky (like /tmp), the directory itself writable by
/// no one else at all.  The last component is created with mode 0700 when
/// it is missing; a missing directory above it is kMissing.
StateDir open_state_dir(const char *path);
/// Opens the first of `candidates` whose parent directories exist; the
/// fault of the last one when none has them.  A candidate that exists but
/// is unsafe is a fault, never a reason to try the next: every run must
/// choose the same place.
StateDir choose_state_dir(const char *const *candidates, std::size_t count);

/// Result of try_instance_lock: the open, locked file, or why there is none.
struct InstanceLock {
  enum State { kHeld, kBusy, kUnavailable } state;
  int fd;           ///< the locked file while kHeld, else -1
  int error;        ///< errno when kUnavailable for a failed call
  PathFault fault;  ///< when kUnavailable because the file is unfit
};
/// Opens the file `name` in the directory `dir_fd` (created 0600 when
/// missing, never through a symbolic link, refused unless a regular file of
/// root's with one name; close-on-exec: no command inherits it) and locks it
/// without waiting; with the lock, writes the process id into the file.
InstanceLock try_instance_lock(int dir_fd, const char *name);
/// The process id that the holder of `name` in `dir_fd` wrote, or 0 when unknown.
long instance_lock_holder(int dir_fd, const char *name);

/// Takes the lock in the installer's state directory (STATE_DIR, or
/// STATE_DIR_FALLBACK on a host without /run) for the rest of the run; ends
/// the run with 1 when another installer holds it or no safe place for it
/// can be had.
void acquire_instance_lock();
/// The state directory of this run once acquire_instance_lock has returned,
/// else "".
const std::string &state_dir();

/// The run record: written at the start of a run in the state directory and
/// removed by every orderly end.  A record found at the start was left by a
/// run that was killed or crashed: the log says so.
void begin_run_record();

/// Puts /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
/// that no file opened later takes its place and receives the messages
/// meant for it.  Called first thing, before anything is opened.
void open_standard_streams();

// Checks before installing.
void check_restrictions();
/// 1 when the installed manifest can be opened for reading, else 0.
int get_installed();
/// Always 5: the whole product; `components` stays empty.
int selectComponents();

// Required packages.
/// Returns 0 when the run may go on; ends the run otherwise.
int download_required_packages();
/// 1 when `list` is NULL or holds no letter or digit, else 0.
int check_list_empty(const char *list);
/// 1 when `list` starts with "m", else 0.
int check_list_for_mandatory_packages(const char *list);
/// Rewrites the first "m " or "o " of each line to "- " in place; 1 for NULL, else 0.
int prepare_output_message(char *msg);
/// The parts of a printf format that holds a list at its first "%s": the
/// text before it (without its final newline) in `intro`, the text after it
/// in `question`, each with "%%" read as "%", as printf gives them.  False,
/// with both left as they were, when the format holds no "%s".
bool split_list_format(const char *format, std::string &intro, std::string &question);

#endif  // CVN_CVNINSTALL_DRIVER_H
