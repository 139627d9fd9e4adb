/* misc.h - services of the installer library: the log, the command runners,
 * the progress runner, file tests and searches, the checks before installing
 * and the screens that frame a run.
 *
 * Part of the installer library's public interface; usable from C and C++.
 * Status results: 0 = success or present; truth results: 1 = yes.
 */
#ifndef CVN_MISC_H
#define CVN_MISC_H

#include <stdio.h>

#include "install.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Installation log ---------------------------------------------------- */

/** Appends one time-stamped entry (printf-style) to the file `log_path`;
 *  drops it silently when `log_path` is NULL or the file cannot be opened. */
void write_log(const char *format, ...);

/* ---- Command runner with busy indicator ---------------------------------- */

/** Size of the busy indicator's text buffer. */
#define CVN_PROGRESS_MSG_SIZE 4096

/** Record shared by execCmd3 and its indicator thread.  `is_running` is
 *  written by the runner while the thread polls it: both sides access it
 *  atomically (it is a plain int so that the header stays usable from C). */
typedef struct progress_func_arg {
    int is_running;                      /* 1 while the command's output is read */
    char message[CVN_PROGRESS_MSG_SIZE]; /* the indicator's text */
} progress_func_arg;

/** Thread routine for an indicator: takes and returns an untyped pointer. */
typedef void *(*progress_thread_fn)(void *);

/** Runs `cmd` through the shell, logs its output and exit status, and, when
 *  `mess` is not NULL, stores the whole output (NUL-terminated heap block,
 *  owned by the caller) in *mess; a command that prints nothing leaves *mess
 *  untouched.  With `progress_func` set, that routine runs in a thread while
 *  the output is read, showing `progr_msg` (NULL: the default text).
 *  Returns the exit code 0..255, or -1 when the command cannot be started or
 *  waited for, or was ended by a signal. */
int execCmd3(const char *cmd, char **mess, progress_thread_fn progress_func,
             const char *progr_msg);
/** execCmd3(cmd, mess, NULL, NULL). */
int execCmd2(const char *cmd, char **mess);
/** execCmd2(cmd, NULL): the output is only logged. */
int execCmd(const char *cmd);
/** The busy indicator thread: `arg` is a progress_func_arg; returns NULL.
 *  Draws nothing when the text UI is off. */
void *progress_func(void *arg);

/* ---- Progress protocol runner -------------------------------------------- */

/** Size of the message of a progress record. */
#define CVN_PROGRESS_DATA_MSG_SIZE 4096

/** Progress of one operation (one or two backend runs). */
typedef struct progress_data_t {
    char message[CVN_PROGRESS_DATA_MSG_SIZE]; /* message of the latest progress line */
    int progress;      /* percentage of the whole operation */
    int num_parts;     /* backend runs of the operation: 1, or 2 for an upgrade */
    int part;          /* this run, counted from 0 */
    int done;          /* cleared before each run, otherwise unused */
    installAction action; /* titles the progress window */
    void *data;        /* winSimpleProgress handle; non-NULL exactly with the text UI */
} progress_data;

/** The progress record of the backend runs. */
extern progress_data progress;

/** Runs `cmd`, reads its progress lines into `progr` and drives the progress
 *  bar; copies the raw output into `output_buf` (may be NULL) up to
 *  `output_buf_size` bytes.  Returns the exit code 0..255, or -1 when the
 *  command cannot be started or waited for, or was ended by a signal. */
int exec_with_progress(const char *cmd, progress_data *progr, char *output_buf,
                       int output_buf_size);
/** 1 opens the progress window, 2 closes it, 3 moves the bar; others: nothing.
 *  Does nothing without the text UI, with `progr` NULL or `progr->data` NULL. */
void show_progress_data(int progress_type, progress_data *progr);
/** The untranslated word of an action ("installing", ..., "unknown"). */
const char *get_action_name(installAction act);

/* ---- File tests and searches --------------------------------------------- */

/** 0 when `path` is a regular file (links followed), else 1 (errno as stat left it). */
int check_file(const char *path);
/** 0 when `path` is a regular file or a symbolic link (not followed), else 1. */
int check_file_symlink(const char *path);
/** 0 when `path` is a directory (links followed), else 1. */
int check_directory(const char *path);
/** Regular file `name` in the directory part of `start` or an ancestor,
 *  nearest first: a new heap path, or NULL. */
char *find_file_up(const char *start, const char *name);
/** The same for a directory `name`; NULL also when `start` is NULL. */
char *find_dir_up(const char *start, const char *name);
/** Mount point of the file system holding `path` (new heap text), or NULL for
 *  the root file system, an unreadable path, or a relative path that runs out
 *  of slashes. */
char *get_cd_mpoint(const char *path);
/** find_file_up(path, name), else `name` right under get_cd_mpoint(path):
 *  a new heap path, or NULL. */
char *get_filename(const char *path, const char *name);

/* ---- Checks before installing -------------------------------------------- */

/** 1 when every listed file is present (or the user goes on past the warning
 *  when only some are), 0 when the user cancels; ends the run when none is. */
int check_archive_packages(const char *const *archive_files);
/** ACTION_UPGRADE or ACTION_REMOVE, asked or taken from the flags; ends the
 *  run on a cancel. */
installAction ask_action(int unattended_install, int unattended_remove);
/** 1 when the license is accepted, 0 when declined; ends the run when the
 *  license file is missing. */
int license_agreement_show(void);
/** 1 when the medium's SELinux check exits with 0, else 0. */
int check_selinux(void);
/** 0 enough space, 1 not enough (`msg` filled, at most buf_size - 1 bytes),
 *  -1 the check failed. */
int check_disk_space(char *msg, int buf_size);

/* ---- Screens that frame a run -------------------------------------------- */

/** Draws the screen header and the help line (text UI only). */
void show_header(void);
/** The welcome question; returns when the user goes on, ends the run with 10
 *  on a confirmed cancel. */
void show_welcome_screen(void);
/** The finish screen of `act`; 1 when the user asked for a restart, else 0. */
int show_finish_screen(installAction act, int show_reboot, int reboot_is_default);
/** The removal finish screen with a check box asking whether the product's
 *  settings go too; the box's final state is left in *checkbox_select.
 *  1 when the user asked for a restart, else 0. */
int show_remove_finish_screen(int *checkbox_select, int show_reboot, int reboot_is_default);
/** Asks what to migrate from the Xen virtualization layer: stores 0 in
 *  *is_xen for the entire server, 1 for the Xen virtual machines only; ends
 *  the run with 10 on a cancel. */
void ask_xen_installation(int *is_xen);

/* ---- Mount table and file-system types ----------------------------------- */

/** Device of the first line of /proc/mounts that holds `path` followed by a
 *  blank after its device field: a new heap text, or NULL. */
char *get_cd_dev(const char *path);
/** File-system type (the field after the match) of the first such line that
 *  has one: a new heap text, or NULL. */
char *get_fs_type(const char *path);
/** 1 when the file system holding `path` is ISO 9660, else 0 (also when it
 *  cannot be examined, which is logged). */
int is_isofs(const char *path);
/** 0 when the file system holding `path` is ext2/ext3, ReiserFS or GFS, 1 for
 *  any other type; 0 when it cannot be examined (logged). */
int is_nonlocal(const char *path);
/** Runs the unmount command `cmd` (e.g. "umount") on the mount point of
 *  `rpmdir`, or on /mnt/cdrom when it has none; output discarded. */
void do_umount(const char *cmd, const char *rpmdir);

/* ---- Shell-style configuration file -------------------------------------- */

/** Sets the line `var`=`val` in the file `conf`: replaces the lines that
 *  begin with `var` and a blank or "=", or appends one when no line begins
 *  with `var`.  Returns the status that system() returns (0 = done). */
int set_param(const char *conf, const char *var, const char *val);

/* ---- Shell file operations (each logged; the exit code, or -1) ------------ */

/** Unpacks the gzip'ed tar archive `from` inside the directory `to`. */
int untar(const char *from, const char *to);
/** Copies the file `from` to `to`, replacing it. */
int copy_file(const char *from, const char *to);
/** Creates the directory `name` with its missing parents. */
int makedir(const char *name);
/** Removes `name` and everything below it. */
int removedir(const char *name);
/** Removes `path` and everything below it. */
int remove_directory(const char *path);
/** Copies each regular file of the NULL-terminated list into `dest_path`,
 *  skipping missing entries: 0 when all copies succeeded, 1 at the first
 *  failed copy.  A C caller passes a `const char *list[]` as it is. */
int copy_files_array(const char *const *copy_files, const char *dest_path);

/* ---- Host probes (truth results unless stated) ---------------------------- */

/** 1 when the command "make" is found, else 0. */
int check_make(void);
/** 1 when the command "gcc" is found, else 0. */
int check_gcc(void);
/** 1 when the running kernel's version.h is found in its build or source
 *  tree, else 0. */
int check_kernel_sources(void);
/** 1 when the machine name is exactly "x86_64", else 0. */
int arch_x86_64(void);
/** Status: 0 when a 32-bit C library is in the dynamic linker's cache,
 *  otherwise the test command's non-zero exit code (-1: not run). */
int check_ia32_support(void);
/** Status: 0 when /etc/lsb-release is a regular file and the machine is
 *  x86_64, else 1. */
int check_debian_x64(void);

/* ---- Temporary files and reports ----------------------------------------- */

/** A new read-write temporary file that has no name (removed at once, gone
 *  when closed); ends the run through Error when it cannot be made. */
FILE *openTemp(void);
/** Exchanges what the descriptors `fd1` and `fd2` refer to; a second call
 *  with the same pair restores both.  Nothing changes when no spare
 *  descriptor is left. */
void swapfd(int fd1, int fd2);
/** The text of `file` from its first byte, each line without its leading
 *  blanks and tabs and followed by one more newline: a new heap text owned
 *  by the caller, or NULL without memory. */
char *readTrimmedLines(FILE *file);

/* ---- Console prompt and credentials -------------------------------------- */

/** Proxy credentials as typed; each field holds a NUL-terminated text. */
typedef struct auth_pair {
    char userName[4096];
    char userPassword[4096];
} auth_pair;

/** Prints `mess` (no newline added) and reads one line of standard input of
 *  at most 4094 bytes: a new heap text without its newline, owned by the
 *  caller; the empty text at the end of input. */
char *read_stdin(const char *mess);

#ifdef __cplusplus
}
#endif

#endif /* CVN_MISC_H */
