// Checks for the maker's server products: a running server that an
// installation would disturb, the processor's abilities, and installed
// products that conflict with this one, with their removal.
//
// The medium's check programs decide what they look at; what is fixed here
// is how they are found and run and what their exit statuses mean.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cvninstall_driver.h"
#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "shell_quote.h"

namespace {
// The server product's command-line tool: without it no server product is
// installed.
constexpr const char *kServerCli = "/usr/bin/cvnctl";
// The medium's running-server check: 0 not running, 112 or 113 running.
constexpr const char *kRunningCheck = "./InstallationCheck";
constexpr const char *kServerControl = "/usr/bin/cvnsrvctl";
constexpr const char *kServerShutdown = "/usr/bin/cvnsrvctl shutdown --force 2>&1";
constexpr const char *kServerInitScript = "/etc/init.d/corvane-server";
constexpr const char *kServerInitStop = "/etc/init.d/corvane-server stop 2>&1";
// The medium's check programs lie here (or, failing that, beside it).
constexpr const char *kCheckDir = "./installer/";
constexpr const char *kHardwareCheck = "cpu_check";
// Exits 1 for a product the backend can remove, 2 for the older workstation.
constexpr const char *kConflictCheck = "conflict_check";
constexpr const char *kWorkstationRemove = "cvw_remove";
constexpr const char *kLongModeTest = "grep -qs '^flags\\>.*\\<lm\\>' /proc/cpuinfo";

constexpr int kConflictRemovable = 1;
constexpr int kConflictWorkstation = 2;

const char *path_or_null(const char *path) { return path != nullptr ? path : "(null)"; }

/// Runs a located program: its path is one shell word, so a medium mounted
/// at a path with blanks still runs the program and nothing else.
int run_located(const char *path, char **output = nullptr) {
  return execCmd2(shell_word(path).c_str(), output);
}

/// Asks before a running server is shut down; ends the run on a cancel.
void confirm_server_shutdown() {
  const char *word = get_action_name(action);
  char text[4096];
  std::snprintf(text, sizeof text,
                _("You are about to start %s Corvane Server. All running virtual machines will "
                  "be shut down and all active connections will be closed.\n\nDo you want to "
                  "proceed to %s?"),
                word, word);
  if (!scrChoise(_("Warning"), text, 1, 0)) insExit(10);
}

/// Removes the older workstation product with the medium's removal program;
/// `found` receives that program's path (NULL when missing, which ends the
/// run with exit code 1).
void remove_workstation(char **found) {
  winStatus(50, 5, nullptr, "%s",
            _("Please wait while Corvane Workstation 2.2 uninstallation is in progress"));
  *found = get_filename(kCheckDir, kWorkstationRemove);
  if (*found == nullptr) Error(1, "%s", _("Error while removing Corvane Workstation 2.2."));
  run_located(*found);  // its status says nothing the run could act on
  winStatusStop();
}
}  // namespace

int check_running_corvane(void) {
  if (check_file(kServerCli) != 0) {
    write_log(_("The file %s cannot be found.\n"), kServerCli);
    return 0;
  }

  // Kept across retries: a run that prints nothing leaves the earlier text.
  char *output = nullptr;
  int result = 0;
  for (;;) {
    const int status = execCmd2(kRunningCheck, &output);
    if (status == 112 || status == 113) {
      confirm_server_shutdown();
      if (check_file(kServerControl) == 0) execCmd(kServerShutdown);
      result = 0;
      break;
    }
    if (status == 0) {
      result = 0;
      break;
    }
    // Without the text UI the retry question answers "Retry" at once, so
    // only a user can ask for another attempt.
    if (innewt && scrChoiseRetry(_("Error"), output != nullptr ? output : "", 1)) continue;
    result = 1;
    break;
  }
  std::free(output);

  if (check_file(kServerInitScript) == 0) execCmd(kServerInitStop);
  return result;
}

int check_hardware_virtualization(void) {
  char *path = get_filename(kCheckDir, kHardwareCheck);
  const int result = path != nullptr ? run_located(path) : 0;
  write_log("check_hardware_virtualization: %s return %i\n", path_or_null(path), result);
  std::free(path);
  return result;
}

int check_cpu_amd64(void) { return execCmd(kLongModeTest) == 0 ? 1 : 0; }

int check_conflicts(void) {
  char *path = get_filename(kCheckDir, kConflictCheck);
  char *output = nullptr;
  int status = 0;
  if (path != nullptr) status = run_located(path, &output);

  if (status == kConflictRemovable || status == kConflictWorkstation) {
    char title[4096];
    std::snprintf(title, sizeof title, _("%s Installer"), PRODUCT_NAME);
    switch (scrChoiseNextSkipCancel(title, output != nullptr ? output : "", 1)) {
      case 0:  // Cancel
        insExit(10);
      case 2:  // Next: remove the conflicting product
        if (status == kConflictRemovable) {
          action = ACTION_REMOVE_CONFLICT;
          install_full();
          action = ACTION_INSTALL;
        } else {
          std::free(path);
          path = nullptr;
          remove_workstation(&path);
        }
        break;
      default:  // Skip; also every run without the text UI
        break;
    }
    status = 0;
  }
  std::free(output);

  write_log("check conflict products: %s return %i\n", path_or_null(path), status);
  std::free(path);
  return status;
}

int file_exists(const char *filename) {
  return filename != nullptr && access(filename, R_OK) == 0 ? 0 : 1;
}
