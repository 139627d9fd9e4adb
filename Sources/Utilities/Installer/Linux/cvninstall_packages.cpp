// Prerequisite packages: ask the medium's package-manager script what is
// missing, ask the user, and have the script install it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cvninstall_driver.h"
#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "shell_quote.h"

// The medium's product code name for the package-manager script, and the
// optional packages it could not install (shown after the backend runs).
const char *product_codename = "cmc";
char *opt_packages_not_installed = nullptr;

namespace {
constexpr int kBusy = 123;           // another package manager holds the lock
constexpr int kNoManager = 124;      // no package manager on the host
constexpr int kInstallAttempts = 5;

// Messages with a package list are composed in 4096 bytes (longer ones are
// cut) and then shown as they are, so a "%" in a package name stays as it is.
[[noreturn]] void error_with_list(const char *format, char *list) {
  prepare_output_message(list);
  char message[4096];
  std::snprintf(message, sizeof message, format, list);
  Error(1, "%s", message);
}
}  // namespace

int download_required_packages() {
  char cmd[4096];
  std::snprintf(cmd, sizeof cmd, "./installer/pm.sh --check %s", product_codename);
  char *list = nullptr;
  const int checked = execCmd2(cmd, &list);
  if (checked == kNoManager) {
    if (check_list_for_mandatory_packages(list))
      error_with_list(_("Installer cannot detect package manager on your system. Install the "
                        "following packages and rerun Corvane Server installation:\n%s"),
                      list);
    std::free(list);
    return 0;
  }
  if (checked != 0)
    Error(1, "%s",
          _("Unable to identify the missing components. Please contact the Corvane support "
            "team for assistance."));
  if (check_list_empty(list)) {
    std::free(list);
    return 0;
  }

  prepare_output_message(list);
  char question[4096];
  std::snprintf(question, sizeof question,
                _("You need to install the following components before you can proceed:\n%sDo "
                  "you want to install them now?"),
                list);
  if (!scrChoise(_("Component Installation"), question, 1, 0)) insExit(10);
  std::free(list);

  std::snprintf(cmd, sizeof cmd, "./installer/pm.sh --install %s --logfile %s", product_codename,
                shell_word(log_path).c_str());
  char *output = nullptr;
  for (int attempt = 1;; ++attempt) {
    // The runner leaves the pointer untouched when the script prints
    // nothing, so each attempt starts from no output.
    std::free(output);
    output = nullptr;
    const int installed = execCmd3(cmd, &output, progress_func, nullptr);
    if (installed == kBusy && attempt < kInstallAttempts) {
      if (!scrChoiseRetry(_("Error"),
                          _("Failed to install required packages because another instance of "
                            "package manager is already running. You may retry or cancel "
                            "installation."),
                          1))
        insExit(10);
      continue;
    }
    if (installed == 0) {
      opt_packages_not_installed = output;
      return 0;
    }
    if (check_list_for_mandatory_packages(output))
      error_with_list(_("An error occurred while installing the following packages:\n%s\nInstall "
                        "these packages manually and start the Corvane Server installation "
                        "again."),
                      output);
    Error(1, "%s", _("An unknown error occurred while installing the required packages."));
  }
}
