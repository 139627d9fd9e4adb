// The backend runs of an installation, upgrade or removal, under one
// progress bar, and the closing recommendation of optional packages.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cvninstall_driver.h"
#include "cvninstall_backend_command.h"
#include "i18n.h"
#include "instnewt.h"
#include "misc.h"
#include "misc_progress_window.h"

// Builds the command, then resets every field of the shared `progress` before the run, so that no
// percentage, message or done flag from an earlier run carries over. `num_parts` and `part` place
// this run inside one bar: an upgrade runs as part 0 of 2, then part 1 of 2. A nonzero status from
// exec_with_progress goes to Error with 1, so the function returns only after a successful run.
void run_cli_installer_parted(const char *options, const char *manifest, int num_parts,
                              int part) {
  const std::string cmd = backend_command(log_path, components, force_mode, options, manifest);
  progress.progress = 0;
  progress.num_parts = num_parts;
  progress.part = part;
  progress.message[0] = '\0';
  progress.done = 0;
  progress.action = action;
  if (exec_with_progress(cmd.c_str(), &progress, nullptr, 0) != 0)
    Error(1, _("Error during configuration %s. Look at %s for more information."), PRODUCT_NAME,
          log_path);
}

void run_cli_installer(const char *options, const char *manifest) {
  run_cli_installer_parted(options, manifest, 1, 0);
}

void run_installation() {
  switch (action) {
    case ACTION_INSTALL:
      download_required_packages();
      run_cli_installer("-i", MEDIUM_MANIFEST);
      break;
    case ACTION_UPGRADE:
      download_required_packages();
      // An upgrade makes two runs under one bar: `-e` with config sections skipped on the
      // installed manifest, then `-i` on the medium's manifest.
      run_cli_installer_parted("-e --skip-sections config", INSTALLED_MANIFEST, 2, 0);
      run_cli_installer_parted("-i", MEDIUM_MANIFEST, 2, 1);
      break;
    case ACTION_REMOVE:
      // An empty list makes backend_command leave out `-s`, so the removal covers the whole
      // product. Config sections are skipped unless `remove_config` is set.
      components[0] = '\0';
      run_cli_installer(remove_config ? "-e" : "-e --skip-sections config", INSTALLED_MANIFEST);
      break;
    case ACTION_REMOVE_CONFLICT:
      components[0] = '\0';
      run_cli_installer("-e", MEDIUM_MANIFEST);
      break;
    default:
      break;
  }

  // This string is owned here. It is freed and set to null after it is shown, so a later call
  // neither shows it again nor frees it twice. prepare_output_message first rewrites its "m " and
  // "o " markers to "- ".
  if (opt_packages_not_installed != nullptr) {
    prepare_output_message(opt_packages_not_installed);
    char message[4096];
    std::snprintf(message, sizeof message,
                  _("%s was successfully installed, but we recommend you to install the "
                    "following packages as well:\n%s"),
                  "Corvane Server", opt_packages_not_installed);
    show_message2(message, _("Ok"), _("Components installation"));
    std::free(opt_packages_not_installed);
    opt_packages_not_installed = nullptr;
  }
}

// `progress.data` holds the window for the whole of run_installation and is cleared after it is
// released. The function returns 1 every time it returns, because a failure ends the run inside.
int install_full() {
  char title[1024];
  std::snprintf(title, sizeof title, _("Please wait while %s is in progress"),
                get_action_name(action));
  progress.data = winSimpleProgress(title);
  run_installation();
  release_simple_progress(progress.data);
  progress.data = nullptr;
  return 1;
}
