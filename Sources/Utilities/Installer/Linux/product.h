// product.h - fixed texts of the product this installer installs.
// Product names, version, paths and command lines are never translated.
#ifndef CVN_PRODUCT_H
#define CVN_PRODUCT_H

#define PRODUCT_NAME "Corvane Management Console"
#define PRODUCT_LONG_NAME "Corvane Management Console for Linux"
#define PRODUCT_VERSION "5.0.13253.694417"
#define PRODUCT_VERSION_MAJOR 5
#define PRODUCT_VERSION_MINOR 0
// The installed product is recognised by this file.
#define INSTALLED_MANIFEST "/usr/share/corvane-management-console/Manifest"
// The medium's manifest, relative to the working directory.
#define MEDIUM_MANIFEST "Manifest"
#define DEFAULT_LOG_PATH "/var/log/corvane-mc-install.log"
// The installer's own directory, which only root can change: it holds the
// lock (held by the running installer; a second one refuses to start) and
// the records of a run in progress.  The second place serves only on a host
// without /run.
#define STATE_DIR "/run/corvane-mc"
#define STATE_DIR_FALLBACK "/var/lib/corvane-mc"
#define INSTANCE_LOCK_NAME "install.lock"
// While a run goes on: its process, so that the next run can tell that it
// ended without its exit entry.
#define RUN_RECORD_NAME "run"
// While the console level is lowered: the levels to put back.
#define CONSOLE_RECORD_NAME "console-level"
// gettext domain of every translated text.
#define TEXT_DOMAIN "install"

#endif  // CVN_PRODUCT_H
