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
// Held by the running installer: a second one refuses to start.
#define INSTANCE_LOCK_PATH "/run/lock/corvane-mc-install.lock"
// gettext domain of every translated text.
#define TEXT_DOMAIN "install"

#endif  // CVN_PRODUCT_H
