/* cvninstall.h - the driver module's library functions: the backend runs of
 * an installation, upgrade or removal, and the checks for a running server
 * product, the processor and conflicting products.
 *
 * Part of the installer library's public interface; usable from C and C++.
 * Status results: 0 = success or present; truth results: 1 = yes.
 */
#ifndef CVN_CVNINSTALL_H
#define CVN_CVNINSTALL_H

#include "install.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Backend runs -------------------------------------------------------- */

/** Opens the progress placeholder, runs the package work of `action`, closes
 *  the placeholder; always 1 (a failure ends the run with exit code 1). */
int install_full(void);
/** The package work of `action`: prerequisite packages, then one backend
 *  run, or two for an upgrade; ends the run on a failure. */
void run_installation(void);
/** One backend run with `options` on `manifest`, as part `part` (from 0) of
 *  `num_parts` under one progress bar; returns only on success. */
void run_cli_installer_parted(const char *options, const char *manifest, int num_parts,
                              int part);
/** run_cli_installer_parted(options, manifest, 1, 0). */
void run_cli_installer(const char *options, const char *manifest);

/* ---- Running-server, processor and conflict checks ----------------------- */

/** 0 when the run may go on (no server product, or it was shut down);
 *  1 when the running-server check failed and was not retried.  A cancel of
 *  the warning ends the run with exit code 10. */
int check_running_corvane(void);
/** The exit status of the medium's "cpu_check", or 0 when it is not found. */
int check_hardware_virtualization(void);
/** 1 when the processor reports 64-bit long mode, else 0. */
int check_cpu_amd64(void);
/** 0 when the run may go on (conflicts removed or skipped), otherwise the
 *  status of the medium's "conflict_check"; a cancel ends the run with 10. */
int check_conflicts(void);
/** Status, not truth: 0 when `filename` is readable by the caller, else 1. */
int file_exists(const char *filename);

#ifdef __cplusplus
}
#endif

#endif /* CVN_CVNINSTALL_H */
