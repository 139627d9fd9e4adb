// cvninstall_driver.h - what is private to this installer's driver: its
// start-up, the checks of its own flow and the prerequisite packages.  Not
// installed with the library's headers.
#ifndef CVN_CVNINSTALL_DRIVER_H
#define CVN_CVNINSTALL_DRIVER_H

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
/// Takes the lock INSTANCE_LOCK_PATH for the rest of the run; ends the run
/// with 1 when another installer holds it.
void acquire_instance_lock();
/// Result of try_instance_lock: the open, locked file, or why there is none.
struct InstanceLock {
  enum State { kHeld, kBusy, kUnavailable } state;
  int fd;     ///< the locked file while kHeld, else -1
  int error;  ///< errno when kUnavailable
};
/// Opens `path` (close-on-exec: no command inherits it) and locks it without
/// waiting; with the lock, writes the process id into the file.
InstanceLock try_instance_lock(const char *path);
/// The process id that the holder of `path` wrote, or 0 when unknown.
long instance_lock_holder(const char *path);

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

#endif  // CVN_CVNINSTALL_DRIVER_H
