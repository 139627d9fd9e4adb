/* install.h - shared types and process-wide settings of the installer.
 *
 * Part of the installer library's public interface; usable from C and C++.
 * Flags are int, 0 = off.  Status results: 0 = success; truth results: 1 = yes.
 */
#ifndef CVN_INSTALL_H
#define CVN_INSTALL_H

#ifdef __cplusplus
extern "C" {
#endif

/** The action of one run. */
typedef enum {
    ACTION_INSTALL = 1,
    ACTION_UPGRADE = 2,
    ACTION_REMOVE = 3,
    ACTION_REMOVE_CONFLICT = 4,
    ACTION_DOWNLOAD = 5
} installAction;

/** One entry of a selection list; a list ends with an entry whose name is NULL. */
typedef struct list_s {
    const char *name; /* the text shown */
    int id;           /* the value returned when the entry is chosen */
} list_s;

/** Size of the `components` buffer. */
#define CVN_COMPONENTS_SIZE 4096

/* Process-wide settings, defined by the driver. */
extern installAction action;        /* the action of this run */
extern int unattended;              /* 1 with -i or -r: every screen answers by itself */
extern int unattended_install;      /* -i */
extern int unattended_remove;       /* -r */
extern int force_mode;              /* -f: the backend gets --force */
extern char *log_path;              /* the log file; NULL until start-up sets it */
extern int innewt;                  /* 1 while the text UI runs */
extern int remove_config;           /* a removal removes the configuration too (1) */
extern const char *archive_files[]; /* files the medium must hold, NULL-terminated */
extern char components[CVN_COMPONENTS_SIZE]; /* component list for the backend */

#ifdef __cplusplus
}
#endif

#endif /* CVN_INSTALL_H */
